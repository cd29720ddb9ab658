// A pooled particle object (a flame puff, a spark) that flies straight ahead and goes back
// to the pool when its particles have lived out. On each enable it reads the start lifetime
// of the first ParticleSystem on the object or below it, gives the object back after that
// many seconds of game time, and meanwhile moves it 50 units along its forward axis at a
// speed drawn from [minSpeed, maxSpeed] units per second, eased by curveMove. Disabling it
// cancels both. Set the fields on the template:
//
//   { "type": "MyParticle", "minSpeed": 6, "maxSpeed": 9, "curveMove": "Linear" }
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"

namespace engine {
class ParticleSystem;
}

class MyParticle : public engine::Component {
public:
    MyParticle() = default;
    // A copy looks up its own particle system and starts with no motion of its own.
    MyParticle(const MyParticle& other)
        : engine::Component(other), minSpeed(other.minSpeed), maxSpeed(other.maxSpeed), curveMove(other.curveMove) {}

    static constexpr float kTravel = 50.0f;  // how far ahead the object flies

    float minSpeed = 1;
    float maxSpeed = 1;
    engine::ParticleSystem* m_particle = nullptr;  // first one in the object or its children
    engine::AnimationCurve curveMove;              // empty: constant speed

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool isWaiting() const { return waiting_; }
    const engine::Tween& motion() const { return motion_; }

private:
    // A deadline checked each frame rather than a routine: fire breath spawns dozens of
    // these a second and each would start (and stop) one.
    double deadline_ = 0;
    bool waiting_ = false;
    engine::Tween motion_;
};
