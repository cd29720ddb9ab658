/*
 * Searches the transform tree by name and turns a miss into one readable error. The Require forms
 * wrap a plain lookup, describe the starting place and pass it to ReportMissing, then still return
 * null, so callers must check the result.
 */
#include "game/shell/TransformUltil.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

engine::Transform* TransformUltil::FindTransformRecursive(engine::Transform* parent, std::string_view objectname) {
    if (!parent) return nullptr;
    for (engine::Transform* child : parent->children())
        if (child->gameObject()->name == objectname) return child;
    // Depth first from here on, so the nearest match doesn't always win: with A/B/x and C/x below
    // parent, the x under B is returned because A's subtree is finished before C's is entered.
    for (engine::Transform* child : parent->children())
        if (engine::Transform* found = FindTransformRecursive(child, objectname)) return found;
    return nullptr;
}

engine::Transform* TransformUltil::RequireTransformRecursive(engine::Transform* parent, std::string_view objectname) {
    engine::Transform* found = FindTransformRecursive(parent, objectname);
    if (!found) ReportMissing(objectname, "below '" + PathOf(parent) + "'");
    return found;
}

engine::Transform* TransformUltil::RequireChild(engine::Transform* parent, std::string_view nameOrPath) {
    engine::Transform* found = parent ? parent->Find(nameOrPath) : nullptr;
    if (!found) ReportMissing(nameOrPath, "under '" + PathOf(parent) + "'");
    return found;
}

engine::GameObject* TransformUltil::RequireInWorld(const engine::World& world, std::string_view nameOrPath) {
    engine::GameObject* found = world.Find(nameOrPath);
    if (!found)
        ReportMissing(nameOrPath, world.activeSceneName().empty() ? std::string("in a world without a scene")
                                                                  : "in scene '" + world.activeSceneName() + "'");
    return found;
}

// Builds the path from the leaf upwards by prepending: "bar", then "panel/bar", then
// "root/panel/bar". Null gives a placeholder, so an error about a missing parent can still be
// worded.
std::string TransformUltil::PathOf(const engine::Transform* t) {
    if (!t) return "(nothing)";
    std::string path = t->gameObject()->name;
    for (const engine::Transform* p = t->parent(); p; p = p->parent()) path = p->gameObject()->name + "/" + path;
    return path;
}

void TransformUltil::ReportMissing(std::string_view objectname, std::string_view searchedFrom) {
    // The place is part of the key, so the same name missing in two places is reported for both.
    const std::string key = "required:" + std::string(searchedFrom) + ":" + std::string(objectname);
    engine::Log::ErrorOnce(key, "required object '{}' is missing {}", objectname, searchedFrom);
}
