// What the executable plugs into the engine: every component type the content may name,
// the game's settings from the command line, and the game's part of the run report.
#pragma once

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "engine/core/World.h"

namespace ruinbox {

// Registers every component type and applies the command line to the game's services
// (data folder, ...); false on bad values.
bool ConfigureGame(engine::World& world, const AppOptions& options);
void AddGameReport(engine::World& world, nlohmann::json& report);

}  // namespace ruinbox
