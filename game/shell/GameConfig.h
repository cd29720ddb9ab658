// The game's constants and fixed tables: build flags, ad pacing, per-hit damage of the
// planet strikes and craft, scene names, the minimum time between two launches of each
// weapon, and the city's ambient colours. Everything is known at compile time.
//
//   if (now - lastLaunch > GameConfig::IntervalSpawnWeaponOrbivex.at(WeaponType::Meteorite)) ...
//   world.LoadScene(std::string(GameConfig::dictSceneNames.at(SceneType::Home)));
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "game/shell/FixedMap.h"
#include "game/shell/SceneType.h"
#include "game/shell/WeaponType.h"
#include "game/shell/WeaponUrbivex.h"

class GameConfig {
public:
    GameConfig() = delete;

    static constexpr bool IsRealease = true;
    static constexpr int GAME_VERSION_CODE = 1;
    static constexpr float PARA_QUALITY_HIGH = 1.2f;
    static constexpr float PARA_QUALITY_MEDIUM = 1.0f;
    static constexpr float PARA_QUALITY_LOW = 0.8f;
    static constexpr float TIME_HIDE_POPUP_TEXT = 1.5f;
    static constexpr int MAXLEVELWIN_SHOWRATE = 3;
    static constexpr float SpacingBannerToPopup = 10.0f;
    static constexpr int TimeDelayReloadBannerIOS = 60;
    static constexpr bool isTestBanner = false;
    static constexpr int MinTimeShowRate = 180;
    static constexpr int DelayEnterGame = 3;
    static constexpr bool OffAdsSplash = true;

    static constexpr float Damage_Laser = 3.0f;
    static constexpr float Damage_Missile = 95.0f;
    static constexpr float Damage_SmallRocket = 25.0f;
    static constexpr float Damage_LaserDragon = 3.0f;
    static constexpr float Damage_LaserShip1 = 3.0f;
    static constexpr float Damage_LaserShip2 = 5.0f;
    static constexpr float Damage_Meteorite = 100.0f;
    static constexpr float Damage_Bomb = 70.0f;
    static constexpr float Damame_Bulletwarship = 20.0f;
    static constexpr float Damage_SuperLaserDestroy = 25.0f;

    // Widest render width in pixels.
    static constexpr int MaxWithScreenResolution = 999;
    static constexpr int MaxActionDestroy1Frame = 2;
    static constexpr bool IsMultilScene = false;
    static constexpr std::uint8_t DepthTree = 10;

    // Ambient sky colour of the city scene, and while a fire weapon burns.
    static constexpr engine::Color ColorDefaultEnvironment = engine::Color::FromBytes(54, 58, 66, 255);
    static constexpr engine::Color ColorFireEnvironment = engine::Color::FromBytes(212, 85, 0, 255);

    static constexpr FixedMap<SceneType, std::string_view, 4> dictSceneNames{{{
        {SceneType::OpenGame, "OpenGame"},
        {SceneType::Home, "Home"},
        {SceneType::CityDestroy, "CityDestroy"},
        {SceneType::Astrivex, "Astrivex"},
    }}};

    // Seconds between two launches. None and Laser have no entry: the laser is a held beam.
    static constexpr FixedMap<WeaponType, float, 14> IntervalSpawnWeaponOrbivex{{{
        {WeaponType::Meteorite, 0.9f},
        {WeaponType::BigRocket, 1.2f},
        {WeaponType::Bomb, 0.9f},
        {WeaponType::LaserShip1, 1.5f},
        {WeaponType::LaserShip2, 1.5f},
        {WeaponType::MachineDragon, 2.3f},
        {WeaponType::ShipShield, 1.6f},
        {WeaponType::SmallRocket, 1.3f},
        {WeaponType::WarShip1, 1.0f},
        {WeaponType::Blackhole, 5.5f},
        {WeaponType::MeteoriteShower, 1.5f},
        {WeaponType::Thunder, 0.7f},
        {WeaponType::SuperLaserShip, 1.5f},
        {WeaponType::SpaceWorm, 6.5f},
    }}};

    static constexpr FixedMap<WeaponUrbivex, float, 11> IntervalSpawnWeaponUrbivex{{{
        {WeaponUrbivex::Rocket, 1.0f},
        {WeaponUrbivex::Meteroid, 1.0f},
        {WeaponUrbivex::Bomber, 5.0f},
        {WeaponUrbivex::Helicopter, 5.0f},
        {WeaponUrbivex::Dragon, 8.0f},
        {WeaponUrbivex::Tornado, 9.0f},
        {WeaponUrbivex::Rhino, 8.0f},
        {WeaponUrbivex::NuclearBomb, 5.0f},
        {WeaponUrbivex::BlackHole, 6.0f},
        {WeaponUrbivex::EarthQuake, 8.0f},
        {WeaponUrbivex::Thunder, 1.0f},
    }}};
};
