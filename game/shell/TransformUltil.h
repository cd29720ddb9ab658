// Finding a named part inside an object, the way screens find their controls ("bt_ok",
// "img_progress") and controllers their model parts.
//
//   engine::Transform* bar = TransformUltil::FindTransformRecursive(&overlay->transform(), "img_progress");
//
// The Require forms are for parts the game cannot work without: a miss is logged as an
// error naming the part and where the search started, once per place and name, so content
// with a renamed object is reported when it is loaded rather than by a dead button later.
//
//   trContainCam = TransformUltil::RequireTransformRecursive(root, "containCam");
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Transform.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

class TransformUltil {
public:
    TransformUltil() = delete;

    // The first object below parent named exactly objectname, or null. Each level's direct
    // children are compared before any of their subtrees is searched, subtrees in child
    // order; parent itself is never compared.
    static engine::Transform* FindTransformRecursive(engine::Transform* parent, std::string_view objectname);

    // FindTransformRecursive, logging a miss.
    static engine::Transform* RequireTransformRecursive(engine::Transform* parent, std::string_view objectname);
    // parent->Find (a direct child or a '/' path), logging a miss.
    static engine::Transform* RequireChild(engine::Transform* parent, std::string_view nameOrPath);
    // world.Find (an active object by name or by path from a root), logging a miss.
    static engine::GameObject* RequireInWorld(const engine::World& world, std::string_view nameOrPath);

    // Names from the root down to t joined by '/' ("CanvasGameplay/UIGameplay(Clone)").
    static std::string PathOf(const engine::Transform* t);
    // Logs, once per place and name, that a required object is missing.
    static void ReportMissing(std::string_view objectname, std::string_view searchedFrom);
};
