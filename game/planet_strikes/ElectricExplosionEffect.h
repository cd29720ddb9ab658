// The detonation of the electric bomb: a ball that grows from nothing to radiusExplosion
// over timeExplosion seconds (easing OutSine) and, on every frame of its growth, carves a
// sphere of the current radius out of the planet and paints 0.9 of it; then it goes back
// to the pool. Its own particle system and its first child's start with the lifetime
// timeExplosion and the size radiusExplosion; a lightning emitter below it, if any, throws
// arcs from the centre to the growing ball's edge, so the blast reads as a ball of arcs.
#pragma once

#include <cstdint>

#include "engine/tween/Tween.h"
#include "game/planet_strikes/BaseEffectController.h"

namespace engine {
class LightningBoltEmitter;
}

namespace Orbivex {

class ElectricExplosionEffect : public BaseEffectController {
public:
    float radiusExplosion = 3.0f;
    float timeExplosion = 1.0f;
    engine::Tween tweenScaleRadius;

    static constexpr float arcInterval = 0.025f;  // seconds between two arcs to the edge

    // The growing radius, 0 when the detonation starts.
    float currentRadius() const { return radius_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Grow();
    void ThrowArc();
    float radius_ = 0;
    float sinceArc_ = 0;
    // The emitter below that throws the arcs, looked up once per detonation (our own child).
    engine::LightningBoltEmitter* arcs_ = nullptr;
    uint32_t arcState_ = 0x9E3779B9u;
};

}  // namespace Orbivex
