// The planet-mode weapons. Weapon button i of the planet gameplay screen stands for value
// i + 1, and the planet weapon catalogue ("dataWeapon") lists them in this order from Laser.
#pragma once

enum class WeaponType : int {
    None = 0,
    Laser = 1,
    BigRocket = 2,
    LaserShip1 = 3,
    Meteorite = 4,
    SmallRocket = 5,
    LaserShip2 = 6,
    ShipShield = 7,
    WarShip1 = 8,
    Bomb = 9,
    MachineDragon = 10,
    Blackhole = 11,
    MeteoriteShower = 12,
    Thunder = 13,
    SuperLaserShip = 14,
    SpaceWorm = 15,
};
