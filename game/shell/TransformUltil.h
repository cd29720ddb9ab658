// Finding a named part inside an object, the way screens find their controls ("bt_ok",
// "img_progress") and controllers their model parts.
//
//   engine::Transform* bar = TransformUltil::FindTransformRecursive(&overlay->transform(), "img_progress");
#pragma once

#include <string_view>

#include "engine/core/Transform.h"

class TransformUltil {
public:
    TransformUltil() = delete;

    // The first object below parent named exactly objectname, or null. Each level's direct
    // children are compared before any of their subtrees is searched, subtrees in child
    // order; parent itself is never compared.
    static engine::Transform* FindTransformRecursive(engine::Transform* parent, std::string_view objectname);
};
