// The fire dragon, the city weapon a tap sends flying in from the far side of the city. It
// stops 15 units short of the point above the tap at height 25, hovers there and breathes
// fire, circles in one or two small loops, breathes fire once more and flies off 50 units
// from the centre line, back to the pool. The flight is a chain of path tweens on the root;
// the fire is driven by the model's animator: the flight only raises isStartAttack, the
// next wing-beat cycle's end (EndFlyAnim) starts "Head_Attack" on layer 1, and that clip's
// events start and stop the flame emitter (see FireDragonAnimEvent).
//
//   auto* dragon = SimplePool::Spawn(tmpl, spawn, engine::math::identity);
//   dragon->GetComponent<Urbivex::FireDragonController>()->Apear(tap);
//
// Template: this controller on the root with "flameParticle" (path of the MySpawnParticle
// in the head) and "trContainTails" (path of the tail's root bone); a direct child "Contain"
// with the Animator and the FireDragonAnimEvent.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/AnimationCurve.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

class MySpawnParticle;

namespace Urbivex {

class FireDragonController : public BaseWeaponController {
public:
    static constexpr float kHeight = 25;         // of the entry and the hover
    static constexpr float kStartDistance = 50;  // from the centre line, beyond it
    static constexpr float kStopShort = 15;      // before the point above the target
    static constexpr float kExitDistance = 50;   // from the centre line
    static constexpr float kAttackHang = 6;      // seconds before the hover moves that follow an attack

    engine::AnimationCurve cuverMove;
    float speed = 12;
    engine::Animator* m_animator = nullptr;
    bool isStartAttack = false;
    int maxMoveRandom = 2;
    int cntMoveRandom = 0;
    MySpawnParticle* flameParticle = nullptr;
    std::string flameParticlePath;  // the template's "flameParticle"
    engine::Transform* trContainTails = nullptr;
    std::string trContainTailsPath;  // the template's "trContainTails"
    std::vector<engine::Transform*> trTails;
    std::vector<engine::Vector3> tailsLocalPos;
    std::vector<engine::Quaternion> tailsLocalRot;

    // Starts the whole visit toward the tapped point of the city.
    void Apear(engine::Vector3 _targetPos);
    void MoveRandom(float delay);
    void MoveOut(float delay);

    void EndAnimFlyEvent();
    void PlayParticle();
    void StopParticle();

    void Awake() override;
    void OnEnable() override;

private:
    void FlyPath(std::vector<engine::Vector3> points, float pathSpeed, float delay, void (FireDragonController::*next)());
    void AfterEntry();
    void AfterHover();
};

}  // namespace Urbivex
