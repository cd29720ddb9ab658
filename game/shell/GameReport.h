// The game's part of the run report (ruinbox --report): which screens and popups are shown,
// what the stored preferences hold, how each object pool stands and the mixer's levels.
//
//   nlohmann::json report;
//   WriteGameReport(world, report);   // report["screens"], report["prefs"], report["pools"], report["audio"]
//
// "pools" is keyed by template path: {"created", "active", "inactive"}, where created counts
// every instance the pool made, including those a scene load destroyed since. "audio" holds
// the mixer's exposed levels in dB: {"MusicVolume": 0, "SoundVolume": -90}.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

void WriteGameReport(engine::World& world, nlohmann::json& report);
// Just the "pools" part (the F3 overlay shows it every frame).
nlohmann::json PoolReport(engine::World& world);
