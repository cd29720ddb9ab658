// Names of the templates the planet mode and the shared effects spawn; PrefabsMgr maps each
// to its resource path.
#pragma once

enum class PrefabName : int {
    BigRocket = 0,
    LaserShip1 = 1,
    LaserShip2 = 2,
    Asteroid1 = 3,
    Asteroid2 = 4,
    Asteroid3 = 5,
    SmallRocket = 6,
    Warship1 = 7,
    ShipShield = 8,
    ElectricBomb = 9,
    MachineDragon = 10,
    BaseEffectExplosion = 11,
    BlackHole = 12,
    SmallMeteorite1 = 13,
    SmallMeteorite2 = 14,
    SmallMeteorite3 = 15,
    EffectThunderExplosion = 16,
    Debris1 = 17,
    Debris2 = 18,
    EffectLaserDestroyShockWave = 19,
    LaserShipDestroyPlanet = 20,
    EffectExplosionPlanet = 21,
    SpaceWorm = 22,
    FireEffect = 23,
    CarExplosion = 24,
    EffectThunderStrike = 25,
};
