// The nine planets, in the order of the planet catalogue ("dataPlanet"), the surface shells
// and every per-planet table.
#pragma once

enum class PlanetType : int {
    Earth = 0,
    Mercury = 1,
    Mars = 2,
    Saturn = 3,
    Uranus = 4,
    Neptune = 5,
    Pluto = 6,
    Jupiter = 7,
    Venus = 8,
};
