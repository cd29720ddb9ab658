// Small operations many parts of the game share: reading a text resource, and setting a
// fire burning inside a broken object.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Transform.h"

class UltilsFuntion {
public:
    UltilsFuntion() = delete;

    // The text resource at path ("dataPlanet"), or an empty text if there is none.
    static std::string LoadTextFile(std::string_view path);
    // Takes a FireEffect from the pool and parents it to trparent, unless trparent already
    // has two or more children (it burns already).
    static void SpawnFireEffectInside(engine::Transform* trparent);
};
