// Registers the city mode's components (controller, towers, breakable buildings, cars, the
// camera framing) and the city strike bases with the component registry, so the city scene
// and map templates can name them. Idempotent.
#pragma once

void RegisterCityComponents();
// The city's screens and the strikes the player launches (called by RegisterCityComponents).
void RegisterCityPlayComponents();
