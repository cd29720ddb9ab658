#include "game/shell/MyParticle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/SimplePool.h"

void MyParticle::Awake() { m_particle = gameObject()->GetComponentInChildren<engine::ParticleSystem>(true); }

void MyParticle::OnEnable() {
    engine::World* w = world();
    if (!w) return;
    // Without a particle system there is no lifetime to wait for; going back at once beats
    // an object that flies on forever outside the pool.
    float lifetime = 0;
    if (m_particle) {
        lifetime = m_particle->startLifetime.constant();
    } else {
        engine::Log::Warn("MyParticle on '{}' has no particle system; giving it back now", gameObject()->name);
    }
    deadline_ = w->time.time + lifetime;
    waiting_ = true;

    engine::Transform& tr = *transform();
    const engine::Vector3 to = tr.position() + tr.forward() * kTravel;
    const float speed = engine::Random::Range(minSpeed, maxSpeed);
    // A speed-based tween at speed 0 would jump to its end; a particle at rest stays put.
    if (speed > 0) motion_ = w->Service<engine::TweenManager>().Move(tr, to, speed).SetSpeedBased().SetEase(curveMove);
}

void MyParticle::OnDisable() {
    waiting_ = false;
    motion_.Kill();
}

void MyParticle::Update() {
    if (!waiting_ || world()->time.time < deadline_) return;
    waiting_ = false;
    SimplePool::Despawn(gameObject());
}
