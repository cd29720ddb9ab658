// Registers the planet mode's components (PlanetMgr, the surface painters, the shell
// looks) and the two planet-mode managers of the shell (MaterialMgr, SpriteMgr) with the
// engine's component registry. Call once at start-up, after the engine modules register.
#pragma once

void RegisterPlanetComponents();
