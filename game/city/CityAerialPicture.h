// The picture of a city the select screen and the city list show: the city's own map drawn
// from above at a slant, box by box, with each box in its material's colour and a fixed sun,
// so every city looks like itself and a new map brings its picture with it.
//
//   PlanetLooks::Image img = CityAerialPicture::Draw(2, 512, 288);   // city 2 of the catalogue
//
// A map that cannot be loaded gives an empty image (the caller falls back to another).
#pragma once

#include "game/planet/PlanetLooks.h"

class CityAerialPicture {
public:
    CityAerialPicture() = delete;

    static PlanetLooks::Image Draw(int cityIndex, int width, int height);
};
