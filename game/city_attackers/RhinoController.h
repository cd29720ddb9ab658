// The city rhino ("WeaponsUVX/Rhino"). A tap sends it charging from 50 units out on the far
// side of the city straight through the tapped place. Its run is its velocity set again
// every 0.2-0.3 s along its right axis; each building it rams (up to `maxAttack`) breaks
// apart, the first of a charge also blasting the neighbours, and staggers it back along the
// world's +x before it walks back and charges on. Cars it runs into stop and burn. Once its
// rams are spent it only butts at buildings and leaves 15 s after the first butt; it is back
// in the pool 30 s after it was taken out at the latest.
//
//   rhino->StartRun(hit);   // once, right after SimplePool::Spawn
//
// The model is the root's first child and carries the animator: "Run", "TakeDamage" and
// "WalkBack" on layer 0, "Attack" on layer 1. Main thread only.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace Urbivex {

class RhinoController : public BaseWeaponController {
public:
    std::string AnimKey_Idle = "Idle";
    std::string AnimKey_Run = "Run";
    std::string AnimKey_Attack = "Attack";
    std::string AnimKey_TakeDamage = "TakeDamage";
    std::string AnimKey_WalkBack = "WalkBack";
    engine::Animator* m_animator = nullptr;  // on its own first child
    engine::Rigidbody* m_rigibody = nullptr;
    engine::Vector3 targetPos{0.0f};
    bool isStop = false;
    int maxAttack = 3;
    int cntAttack = 0;
    bool isMoveOut = false;
    float speedRun = 12;

    static constexpr float kStartDistance = 50;
    static constexpr float kStartHeight = 3;
    static constexpr float kLifeTime = 30;
    static constexpr float kMoveOutDelay = 15;
    static constexpr float kRamForce = 400;
    static constexpr float kRamRadius = 5;

    void StartRun(engine::Vector3 _targetpos);
    engine::Routine ieRun();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Play(const std::string& state, int layer);
};

}  // namespace Urbivex
