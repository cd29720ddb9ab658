#include "game/shell/TransformUltil.h"

#include "engine/core/GameObject.h"

engine::Transform* TransformUltil::FindTransformRecursive(engine::Transform* parent, std::string_view objectname) {
    if (!parent) return nullptr;
    for (engine::Transform* child : parent->children())
        if (child->gameObject()->name == objectname) return child;
    for (engine::Transform* child : parent->children())
        if (engine::Transform* found = FindTransformRecursive(child, objectname)) return found;
    return nullptr;
}
