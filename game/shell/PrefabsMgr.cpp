/*
 * Keeps two tables from enumerators to resource paths, one for PrefabName and one for city
 * weapons, both filled by the constructor without loading anything. A getter finds the record and
 * lets its PrefabInfo load the template on demand. The random getters go through lists of pointers
 * into the first table, so they share its loaded templates. Preloading is the same lazy load, run
 * early over the required names so that failures show up before a strike needs the template.
 */
#include "game/shell/PrefabsMgr.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"

PrefabsMgr::PrefabsMgr(GameMgr* gm) : gameMgr(gm) { SetPrefabInfo(); }

void PrefabsMgr::SetPrefabInfo() {
    // Paths cannot be derived from the enumerators: ShipShield loads "ShipShield2" and
    // MachineDragon "Cyber Twin Dragon". Row order does not matter, since the map sorts by key.
    const std::pair<PrefabName, const char*> prefabs[] = {
        {PrefabName::BigRocket, "Weapons/Bigrocket"},
        {PrefabName::LaserShip1, "Weapons/Lasership1"},
        {PrefabName::LaserShip2, "Weapons/Lasership2"},
        {PrefabName::Asteroid1, "Weapons/Asteroid1"},
        {PrefabName::Asteroid2, "Weapons/Asteroid2"},
        {PrefabName::Asteroid3, "Weapons/Asteroid3"},
        {PrefabName::SmallRocket, "Weapons/Smallrocket"},
        {PrefabName::Warship1, "Weapons/Warship1"},
        {PrefabName::ShipShield, "Weapons/ShipShield2"},
        {PrefabName::ElectricBomb, "Weapons/ElectricBomb"},
        {PrefabName::MachineDragon, "Weapons/Cyber Twin Dragon"},
        {PrefabName::BaseEffectExplosion, "Effects/base explosion"},
        {PrefabName::BlackHole, "Weapons/BlackholePrefab"},
        {PrefabName::SmallMeteorite1, "Weapons/SmallMeteorite1"},
        {PrefabName::SmallMeteorite2, "Weapons/SmallMeteorite2"},
        {PrefabName::SmallMeteorite3, "Weapons/SmallMeteorite3"},
        {PrefabName::EffectThunderExplosion, "Effects/EffectThunderExplosion"},
        {PrefabName::Debris1, "Weapons/Debris1"},
        {PrefabName::Debris2, "Weapons/Debris2"},
        {PrefabName::LaserShipDestroyPlanet, "Weapons/LasershipDestroy"},
        {PrefabName::EffectLaserDestroyShockWave, "Effects/EffectLaserDestroyShockWave"},
        {PrefabName::EffectExplosionPlanet, "Effects/EffectExplosionPlanet"},
        {PrefabName::SpaceWorm, "Weapons/SpaceWorm"},
        {PrefabName::FireEffect, "EffectsUVX/FireEffect"},
        {PrefabName::CarExplosion, "EffectsUVX/CarExplosion"},
        {PrefabName::EffectThunderStrike, "EffectsUVX/EffectThunderStrike"},
    };
    // emplace keeps an existing entry, so if a name were listed twice the first row would win.
    for (const auto& [name, path] : prefabs) dictPrefabs.emplace(name, PrefabInfo(path));
    // std::map never moves its elements, so these pointers stay valid while the entries exist. The
    // operator[] would quietly insert a record with an empty path for a name not in the table
    // above, so each name used here needs its row there.
    listAsteroid = {&dictPrefabs[PrefabName::Asteroid1], &dictPrefabs[PrefabName::Asteroid2],
                    &dictPrefabs[PrefabName::Asteroid3]};
    listSmallMeteorites = {&dictPrefabs[PrefabName::SmallMeteorite1], &dictPrefabs[PrefabName::SmallMeteorite2],
                           &dictPrefabs[PrefabName::SmallMeteorite3]};

    const std::pair<WeaponUrbivex, const char*> city[] = {
        {WeaponUrbivex::Rocket, "WeaponsUVX/Smallrocket"},
        {WeaponUrbivex::Meteroid, "WeaponsUVX/AsteroidUVX"},
        {WeaponUrbivex::Bomber, "WeaponsUVX/Bomber"},
        {WeaponUrbivex::Helicopter, "WeaponsUVX/Helicopter"},
        {WeaponUrbivex::Dragon, "WeaponsUVX/FireDragon"},
        {WeaponUrbivex::Tornado, "WeaponsUVX/Tornado"},
        {WeaponUrbivex::Rhino, "WeaponsUVX/Rhino"},
        {WeaponUrbivex::NuclearBomb, "WeaponsUVX/NuclearBomb"},
        {WeaponUrbivex::BlackHole, "WeaponsUVX/BlackholePrefab"},
    };
    for (const auto& [weapon, path] : city) dictWeaponsUrbivex.emplace(weapon, PrefabInfo(path));
}

const engine::Template* PrefabsMgr::GetPrefab(PrefabName _name) {
    // find rather than operator[], so that asking for an unknown name does not add an empty record
    // for it.
    auto it = dictPrefabs.find(_name);
    if (it == dictPrefabs.end()) {
        engine::Log::Error("PrefabsMgr: no template for PrefabName {}", static_cast<int>(_name));
        return nullptr;
    }
    return it->second.ObjectPrefab();
}

const engine::Template* PrefabsMgr::GetRandomAsteroid() {
    // The upper bound is excluded, so the draw is 0, 1 or 2; it has to stay equal to the list's
    // length.
    return listAsteroid[engine::Random::Range(0, 3)]->ObjectPrefab();
}

const engine::Template* PrefabsMgr::GetRandomSmallMeteorite() {
    return listSmallMeteorites[engine::Random::Range(0, 3)]->ObjectPrefab();
}

// Works like GetPrefab on the city table; the two tables are separate, so BlackHole here and
// PrefabName::BlackHole load different templates.
const engine::Template* PrefabsMgr::GetWeaponUrbivex(WeaponUrbivex weaponType) {
    auto it = dictWeaponsUrbivex.find(weaponType);
    if (it == dictWeaponsUrbivex.end()) {
        engine::Log::Error("PrefabsMgr: no template for WeaponUrbivex {}", static_cast<int>(weaponType));
        return nullptr;
    }
    return it->second.ObjectPrefab();
}

// The templates strikes spawn as a matter of course (blasts, debris, shock waves): a weapon
// whose own template is missing is shown as unavailable, but these have no such fallback.
const std::vector<PrefabName>& PrefabsMgr::RequiredPrefabs() {
    // Each name here also needs a row in SetPrefabInfo, because the preload passes over a name
    // without a record and logs nothing.
    static const std::vector<PrefabName> required = {
        PrefabName::BaseEffectExplosion, PrefabName::EffectThunderExplosion, PrefabName::EffectExplosionPlanet,
        PrefabName::EffectLaserDestroyShockWave, PrefabName::Debris1, PrefabName::Debris2,
    };
    return required;
}

void PrefabsMgr::PreLoadGamePlayPrefabs() {
    for (PrefabName name : RequiredPrefabs()) {
        auto it = dictPrefabs.find(name);
        // The ObjectPrefab call in this condition is what does the loading; only a null result
        // goes on to the error below.
        if (it == dictPrefabs.end() || it->second.ObjectPrefab()) continue;
        // The first argument identifies the message for the once-only check. It includes the
        // content root, so the same path missing under a different root counts as a separate
        // error.
        engine::Log::ErrorOnce("required template:" + engine::Resources::ContentRoot().string() + "/" +
                                   it->second.resoucePath,
                               "required template '{}' (PrefabName {}) could not be loaded", it->second.resoucePath,
                               static_cast<int>(name));
    }
    // Set even when some templates failed: it says that the pass has run, not that everything
    // loaded.
    isPreLoaded = true;
}
