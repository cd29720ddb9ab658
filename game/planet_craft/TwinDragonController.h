// The twin dragon: a long mechanical serpent with two heads. A tap sends it diving from
// space onto the tapped spot; it snakes low over the surface along six to eight random legs
// while an attack state of its animator now and then fires the two head beams, which burn
// the ground (or hurt a shield ship) on every third frame they hit; then it climbs out and
// goes back to the pool. The body trails the heads through the rig on its model.
//
//   auto* dragon = SimplePool::Spawn(tmpl, spawn, engine::math::identity);
//   dragon->GetComponent<Orbivex::TwinDragonController>()->StartMove(hit);
//
// Template: the controller and an Animator (state "TwinDragon_Attack_1" on layer 0 whose
// events are HeadLeftAttack, StopLaserHeadLeft, HeadRightAttack, StopLaserHeadRight and
// whose tracks show and hide the beams) on the root; below it a "Body" whose children are
// the segments, a "containHead", beams on "LaserBeamLeft" and "LaserBeamRight", and a
// BoneChainRig that leads the body.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/AnimationCurve.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class Animator;
class BoneChainRig;
class Transform;
}  // namespace engine

namespace Orbivex {

class LaserController;

class TwinDragonController : public BaseWeaponController {
public:
    std::vector<engine::Transform*> trBodys;
    std::vector<engine::Vector3> def_localPos_body;
    std::vector<engine::Vector3> wayPoints;
    engine::Transform* trContainBody = nullptr;
    engine::Transform* trContainHead = nullptr;
    LaserController* laserHeadLeft = nullptr;
    LaserController* laserHeadRight = nullptr;
    engine::RoutineHandle corouLaserHeadLeft;
    engine::RoutineHandle corouLaserHeadRight;
    engine::Animator* m_animator = nullptr;
    engine::AnimationCurve cuverMove;

    void StartMove(engine::Vector3 pointStart);
    void HeadLeftAttack();
    void HeadRightAttack();
    void StopLaserHeadLeft();
    void StopLaserHeadRight();

    engine::Routine ieLaserAttack(engine::Transform* _trHead, bool _isleft);
    engine::Routine ieFrequence();

    void Awake() override;
    void OnDisable() override;

    // The rig that leads the body (switched off while the body is laid out).
    engine::BoneChainRig* rig() const { return rig_; }

private:
    void BuildPath(const engine::Vector3& n);
    void LayOutBody();

    engine::BoneChainRig* rig_ = nullptr;
};

}  // namespace Orbivex
