// The planet mode's part of the run report (ruinbox --report): which planet is shown, which
// state the mode is in, the selected weapon, how much of the planet has been destroyed, the
// weapons that cannot launch ("unavailable", WeaponType values), each weapon's last launch
// time ("launchMarks", by WeaponType value), the weapon buttons' cool-down fills
// ("cooldowns", by button) and the held laser ("laser": "on", its "end" point and that
// point's distance from the planet's centre, "endRadius").
//
//   nlohmann::json report;
//   WritePlanetReport(world, report);   // report["planet"] = {"current": 0, "state": "gameplay", ...}
//
// Writes nothing when the world has no live PlanetMgr (another scene is loaded).
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

void WritePlanetReport(engine::World& world, nlohmann::json& report);
