// Registers the effect components and their template fields:
//   "ParticleSystem" duration loop playOnAwake startLifetime startSize startSpeed startColor
//       rateOverTime bursts shape (0 sphere, 1 cone, 2 circle) radius angle gravityModifier
//       sizeOverLifetime colorOverLifetime simulationSpace (0 local, 1 world) maxParticles
//       randomSeed material sortingOrder
//   "LineRenderer"   positions startWidth endWidth startColor endColor useWorldSpace loop material
//   "TrailRenderer"  time startWidth endWidth startColor endColor minVertexDistance emitting material
//   "LightningBoltEmitter" generations chaosFactor forkChance lifetime width glowWidth coreColor
//       glowColor intensity repeatInterval startPosition endPosition randomSeed material
// Call once at start-up, before templates are loaded.
#pragma once

namespace engine {

void RegisterFxComponents();

}  // namespace engine
