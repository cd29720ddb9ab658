// Small operations many parts of the game share: reading a text resource, deciding whether
// the pointer may act on the game world, and setting a fire burning inside a broken object.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Input.h"
#include "engine/core/Transform.h"

class UltilsFuntion {
public:
    UltilsFuntion() = delete;

    // The text resource at path ("dataPlanet"), or an empty text if there is none.
    static std::string LoadTextFile(std::string_view path);
    // True when this frame's pointer may act on the game world, whatever the name says: on
    // a touch screen exactly one finger down and not over a control; with a mouse, the
    // pointer not over a control. Two fingers are a pinch and never fire a weapon.
    static bool isClickOverUI();                           // the current world's pointer
    static bool isClickOverUI(const engine::Input& input);
    // Takes a FireEffect from the pool and parents it to trparent, unless trparent already
    // has two or more children (it burns already).
    static void SpawnFireEffectInside(engine::Transform* trparent);
};
