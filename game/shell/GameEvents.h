// The event hub: system-wide resets that every live weapon, effect, car and building hears.
// Pooled objects subscribe when enabled and unsubscribe when disabled, so a despawned
// object never hears an event. Owned by GameMgr as gameEvents.
//
//   onSwitchPlanet        planet switched, reset or blown up: planet strikes go back to the pool
//   onRestartCityDestroy  city reset: city strikes go back, buildings and cars restore
//   onEarthQuake(float)   earthquake pulse with its strength
//   onWeaponLaunched(WeaponType)  a planet weapon went off: the gameplay screen restarts its cool-down
//   onRestart, onPauseGame  only their default handlers listen
#pragma once

#include "game/shell/HandlerList.h"
#include "game/shell/WeaponType.h"

class GameMgr;

using OnEventNoPara = HandlerList<>;
using OnEvent1FloatPara = HandlerList<float>;
using OnEventWeaponPara = HandlerList<WeaponType>;

class GameEvents {
public:
    explicit GameEvents(GameMgr* gameMgr);
    GameEvents(const GameEvents&) = delete;
    GameEvents& operator=(const GameEvents&) = delete;

    // onRestart unpauses and restores time scale 1; onPauseGame marks the game paused.
    void AddDefaulEvent();

    GameMgr* gameMgr = nullptr;
    OnEventNoPara onRestart;
    OnEventNoPara onPauseGame;
    OnEventNoPara onSwitchPlanet;
    OnEventNoPara onRestartCityDestroy;
    OnEvent1FloatPara onEarthQuake;
    OnEventWeaponPara onWeaponLaunched;
};
