// Registers the planet attack craft (the creatures and ships that fly to the planet) with
// the component registry, and their start calls with the planet's weapon input. Call once at
// start-up after the planet strikes' registration, before any template naming them loads.
#pragma once

void RegisterPlanetCraftComponents();
