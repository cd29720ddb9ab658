// Emits a run of pooled particle objects from a point that jitters inside the emission
// disc of the object's own particle system: the fire dragon's breath. Play draws a count in
// [minEmision, maxEmision) and spawns that many particlePrefab instances from the pool, one
// every 1/count seconds of game time (or every delaySpawn seconds when that is above 0);
// with isLoop it goes on until Stop or until the object is switched off.
//
//   { "name": "FlameEmitter", "components": [
//       { "type": "ParticleSystem", "radius": 0.4, "playOnAwake": false },
//       { "type": "MySpawnParticle", "particlePrefab": "EffectsUVX/FlameParticle",
//         "minEmision": 20, "maxEmision": 30, "isLoop": true } ],
//     "children": [ { "name": "spawnPoint" } ] }
//
//   emitter->Play(0);   ...   emitter->Stop();
//
// The first child is the spawn point; each particle takes its world position and rotation.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

class MySpawnParticle : public engine::Component {
public:
    MySpawnParticle() = default;
    // A copy finds its own spawn point and particle system and has no run going.
    MySpawnParticle(const MySpawnParticle& other)
        : engine::Component(other),
          particlePrefab(other.particlePrefab),
          minEmision(other.minEmision),
          maxEmision(other.maxEmision),
          isLoop(other.isLoop) {}

    engine::TemplateRef particlePrefab;
    int minEmision = 1;
    int maxEmision = 2;  // excluded
    bool isLoop = false;
    engine::Transform* trSpawnPoint = nullptr;     // the first child
    engine::ParticleSystem* m_particle = nullptr;  // own; its radius sizes the jitter
    engine::RoutineHandle corouSpawn;
    bool isPlaying = false;

    // Starts a new emission run, ending the one in progress.
    void Play(float delaySpawn);
    void Stop();

    void Awake() override;
    void OnDisable() override;

private:
    engine::Routine ieSpawn(float delaySpawn);
    void SpawnOne();
};
