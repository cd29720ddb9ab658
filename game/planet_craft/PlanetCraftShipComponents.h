// Registers the planet attack ships (gunship, laser ships, planet-destroyer, shield ship)
// and their template fields with the component registry, and their start calls with the
// planet input loop. Call once at start-up, after the planet strikes' registration (the
// ships build on its base classes) and before any template that names them is loaded.
#pragma once

void RegisterPlanetCraftShipComponents();
