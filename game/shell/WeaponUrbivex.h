// The city-mode weapons. Weapon button i of the city gameplay screen stands for value
// i + 1, and the city weapon catalogue ("dataWeaponCityDestroy") lists them in this order
// from Rocket.
#pragma once

enum class WeaponUrbivex : int {
    None = 0,
    Rocket = 1,
    Meteroid = 2,
    Bomber = 3,
    Helicopter = 4,
    Dragon = 5,
    Tornado = 6,
    Rhino = 7,
    NuclearBomb = 8,
    BlackHole = 9,
    EarthQuake = 10,
    Thunder = 11,
};
