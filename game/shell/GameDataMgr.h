// The catalogue: planets, cities, planet weapons and city weapons, read once from the text
// resources "dataPlanet", "dataCity", "dataWeapon" and "dataWeaponCityDestroy" (tables
// with the columns name and isUnlockByAds; see CsvTable for the format). Entry i of a
// table is index i of its mode (planet i, weapon button i). Owned by GameMgr as gameDataMgr.
//
// A missing resource gives an empty list; a bad cell keeps the field's default and is
// logged with the resource and row, so one slip never shifts the entries after it.
#pragma once

#include <string_view>
#include <vector>

#include "game/shell/DataPlanet.h"
#include "game/shell/DataWeapon.h"

class GameMgr;

class GameDataMgr {
public:
    explicit GameDataMgr(GameMgr* gameMgr);

    void InitData();

    static std::vector<DataPlanet> ParseDataPlanet(std::string_view text, std::string_view source);
    static std::vector<DataWeapon> ParseDataWeapon(std::string_view text, std::string_view source);

    GameMgr* gameMgr = nullptr;
    std::vector<DataPlanet> dataPlanets;
    std::vector<DataPlanet> dataCitys;
    std::vector<DataWeapon> dataWeapons;
    std::vector<DataWeapon> dataWeaponsCityDestroy;
    int maxPlanet = 0;
    int maxCity = 0;
};
