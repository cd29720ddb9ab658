// Registers the planet strikes' components and their template fields with the engine's
// component registry, and the start calls of the strikes the planet input loop spawns but
// cannot aim itself (the salvo rockets, the bomb). Call once at start-up after the engine
// modules' registrations (the lightning emitter inherits the "LightningBoltEmitter"
// fields) and before any template that names them is loaded.
#pragma once

void RegisterPlanetStrikeComponents();
