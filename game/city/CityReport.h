// The city mode's part of the run report (ruinbox --report): which map is shown, the
// selected weapon, how many buildings stand whole or broken, how many fractions move
// freely, the live fires, the cars and what became of them, the mid pieces shown by each
// tower (map order) and the sky colour.
//
//   nlohmann::json report;
//   WriteCityReport(world, report);   // report["city"] = {"current": 0, "buildings": 83, ...}
//
// Writes nothing when the world has no live UrbivexMgr (another scene is loaded).
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

void WriteCityReport(engine::World& world, nlohmann::json& report);
