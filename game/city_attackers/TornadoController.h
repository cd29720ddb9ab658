// The city tornado ("WeaponsUVX/Tornado"). Set down on the ground below a tap, it starts by
// itself: it wanders from one random point of the 24 x 24 square round the city's centre to
// the next, and everything that stays inside its trigger volume is worked on, one collider
// out of every three to five trigger callbacks: whole buildings are lifted and chipped
// until they break, loose pieces and cars (stopped, not burning) are pulled in to its axis
// and lifted. After `timeActive` seconds its particles stop looping and die down; 8 s later
// it is back in the pool.
//
// Its root is spawned turned by Euler (-90, 0, 0), so its local +z is the world's up: the
// funnel's particle layers stack along local z. Main thread only; the trigger callbacks
// come from the physics step.
#pragma once

#include <vector>

#include "engine/core/Routine.h"
#include "engine/tween/AnimationCurve.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

namespace Urbivex {

class TornadoController : public BaseWeaponController {
public:
    engine::AnimationCurve curveMove;
    float speed = 4;
    float timeActive = 12;
    // Every particle system of its own subtree, so plain pointers.
    std::vector<engine::ParticleSystem*> particles;
    // Shared by every collider inside; carried over when the tornado is reused.
    int cntFrameDelayAddForce = 0;

    static constexpr float kWanderHalfSize = 12;
    static constexpr float kDieDownTime = 8;

    void MoveRandom();
    engine::Routine ieDelayDespawn(float _lifetime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerStay(engine::Collider& other) override;
};

}  // namespace Urbivex
