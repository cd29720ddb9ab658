// The space worm: a giant worm released by a tap (it does not aim at the tapped point). It
// dives at the planet from the side it was spawned on, burrows through the planet's body
// twice, surfacing briefly between the passes, and leaves into space, eating a tunnel
// wherever one of its digging points meets the planet's core. Its skeleton follows the
// head through the rig on its first child.
//
//   auto* worm = SimplePool::Spawn(tmpl, spawn, engine::math::identity);
//   worm->GetComponent<Orbivex::SpaceWormController>()->StartMove();
//
// Template: the controller on the root, a first child with a BoneChainRig, an "Armature"
// below whose direct children are the bones, and the digging points named in "pointDigs"
// (descendants found by name when the worm is created).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class BoneChainRig;
class Transform;
}  // namespace engine

namespace Orbivex {

class SpaceWormController : public BaseWeaponController {
public:
    float speedMove = 8.0f;
    float radiusDig = 1.6f;
    float radiusClearSurface = 1.8f;
    engine::Transform* trContainBone = nullptr;
    std::vector<engine::Vector3> waypoints;
    std::vector<engine::Vector3> defPosBones;
    std::vector<engine::Quaternion> defLocalRotations;
    std::vector<engine::Transform*> pointDigs;
    int delayCheckDestroy = 0;
    // The template names the digging points; they are found when the worm is created.
    std::vector<std::string> pointDigNames;

    void StartMove();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // One update of the move: every 4th one, each digging point inside the core digs.
    void DigStep();

    engine::BoneChainRig* rig_ = nullptr;  // on the first child
};

}  // namespace Orbivex
