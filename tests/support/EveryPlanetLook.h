// Every look a planet shell can wear at a given map size: the nine surfaces and Earth's
// clouds at width x height, Saturn's ring at height / 4 x height * 2 (1024 x 512 gives the
// planet scene's maps, ring 128 x 1024).
#pragma once

#include <vector>

#include "game/planet/PlanetLooks.h"

inline std::vector<PlanetLooks::Look> EveryPlanetLook(int width, int height) {
    using PlanetLooks::Look;
    std::vector<Look> looks;
    for (int planet = 0; planet < 9; ++planet) looks.push_back({planet, width, height});
    looks.push_back({Look::kClouds, width, height});
    looks.push_back({Look::kRing, height / 4, height * 2});
    return looks;
}
