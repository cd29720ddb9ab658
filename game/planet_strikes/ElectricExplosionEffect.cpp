/*
 * Runs the blast from one tween that OnEnable starts: its setter writes the radius, its update
 * callback Grow carves the planet and throws the arcs that are due, and its completion gives the
 * object back to the pool. Because the pool reuses the object, OnEnable resets the radius and the
 * arc clock, and OnDisable ends the tween.
 */
#include "game/planet_strikes/ElectricExplosionEffect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/LightningBoltEmitter.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

namespace {
void StartParticles(engine::ParticleSystem* ps, float lifetime, float size) {
    if (!ps) return;
    ps->startLifetime = engine::MinMaxFloat(lifetime);
    ps->startSize = engine::MinMaxFloat(size);
    ps->Play();
}
}  // namespace

void ElectricExplosionEffect::OnEnable() {
    BaseEffectController::OnEnable();
    StartParticles(GetComponent<engine::ParticleSystem>(), timeExplosion, radiusExplosion);
    if (transform()->childCount() > 0)
        StartParticles(transform()->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>(), timeExplosion,
                       radiusExplosion);
    radius_ = 0;
    // A full interval in hand makes the first arc due on the first frame of growth.
    sinceArc_ = arcInterval;
    arcs_ = gameObject()->GetComponentInChildren<engine::LightningBoltEmitter>();
    tweenScaleRadius = world()->Service<engine::TweenManager>()
                           .Value(0.0f, radiusExplosion, timeExplosion, [this](float r) { radius_ = r; })
                           .SetTarget(this)
                           .SetEase(engine::Ease::OutSine)
                           .OnUpdate([this] { Grow(); })
                           .OnComplete([this] { SimplePool::Despawn(gameObject()); });
}

void ElectricExplosionEffect::OnDisable() {
    BaseEffectController::OnDisable();
    // The tween's callbacks hold this, so a blast given back early must not go on carving or give
    // back its next use.
    tweenScaleRadius.Kill();
}

void ElectricExplosionEffect::Grow() {
    if (PlanetMgr* planet = PlanetMgr::instance.Get())
        planet->ForceDestroyAtPos(transform()->position(), radius_, 1, engine::VoxelEditMode::Set, PaintType::PaintShape,
                                  0.9f * radius_, 2.0f);
    sinceArc_ += world()->time.deltaTime;
    // Arcs keep their rate at any frame rate: 0.06 s saved up throws two and carries 0.01 s over.
    while (sinceArc_ >= arcInterval) {
        sinceArc_ -= arcInterval;
        ThrowArc();
    }
}

void ElectricExplosionEffect::ThrowArc() {
    engine::LightningBoltEmitter* emitter = arcs_;
    if (!emitter || radius_ <= 0) return;
    // A look-only draw of its own, so the game's random sequence stays as the strikes use it.
    auto next = [this] {
        // A xorshift step; the state must never be 0, or it would stay 0.
        arcState_ ^= arcState_ << 13;
        arcState_ ^= arcState_ >> 17;
        arcState_ ^= arcState_ << 5;
        // The low 24 bits, which a float holds exactly, map 0 to -1 and 0xFFFFFF to 1.
        return static_cast<float>(arcState_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
    };
    engine::Vector3 d(next(), next(), next());
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Too short to give a direction; this arc is dropped rather than divided by nearly zero.
    if (len < 1e-3f) return;
    const engine::Vector3 c = transform()->position();
    // Arcs end 15 % beyond the carved radius: at radius 2 they reach 2.3.
    emitter->Trigger(c, c + d / len * radius_ * 1.15f);
}

}  // namespace Orbivex
