#include "game/shell/MySpawnParticle.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "game/shell/SimplePool.h"

void MySpawnParticle::Awake() {
    trSpawnPoint = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
    m_particle = GetComponent<engine::ParticleSystem>();
}

void MySpawnParticle::Play(float delaySpawn) {
    isPlaying = true;
    if (corouSpawn) StopRoutine(corouSpawn);
    corouSpawn = StartRoutine(ieSpawn(delaySpawn));
    if (!corouSpawn) isPlaying = false;  // an inactive object runs nothing
}

void MySpawnParticle::Stop() {
    if (!corouSpawn) return;
    StopRoutine(corouSpawn);
    isPlaying = false;
}

void MySpawnParticle::OnDisable() {
    isPlaying = false;
    StopAllRoutines();
    corouSpawn = {};
}

void MySpawnParticle::SpawnOne() {
    // Without a spawn point the particles leave from the emitter itself, without jitter.
    engine::Transform* from = trSpawnPoint ? trSpawnPoint : transform();
    if (trSpawnPoint) {
        const float radius = m_particle ? m_particle->radius : 0.0f;
        const engine::Vector2 p = engine::Random::insideUnitCircle() * radius;
        trSpawnPoint->SetLocalPosition({p.x, p.y, 0});
    }
    SimplePool::Spawn(particlePrefab.Get(), from->position(), from->rotation());
}

engine::Routine MySpawnParticle::ieSpawn(float delaySpawn) {
    isPlaying = true;
    const int emision = engine::Random::Range(minEmision, maxEmision);
    const float interval = delaySpawn > 0 ? delaySpawn : emision > 0 ? 1.0f / static_cast<float>(emision) : 0.0f;
    // No count and no delay gives no rate to emit at: nothing to do, rather than spawning
    // one particle and then waiting forever (or one per frame, with a zero interval).
    if (!(interval > 0) || !std::isfinite(interval)) {
        engine::Log::Warn("MySpawnParticle on '{}': emission count {} and no delay; nothing emitted", gameObject()->name,
                          emision);
        isPlaying = false;
        co_return;
    }
    // Each wait ends on the first frame past its time, so waiting a whole interval every
    // step would add up the overshoots; aiming at start + n * interval keeps the rate.
    double next = world()->time.time;
    for (int spawned = 0; isLoop || spawned < emision; ++spawned) {
        SpawnOne();
        next += interval;
        const double now = world()->time.time;
        if (next < now) next = now;  // frames slower than the interval: one a frame, no rush after
        co_await engine::WaitForSeconds{static_cast<float>(next - now)};
    }
    isPlaying = false;
}
