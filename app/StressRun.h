// The built-in heavy scenario a --stress run plays: the planet's or the city's driver behind
// one face, so the main loop feeds and measures either the same way.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "game/city/CityStress.h"
#include "game/planet/PlanetStress.h"

namespace ruinbox {

class StressRun {
public:
    explicit StressRun(std::unique_ptr<PlanetStress> planet) : driver_(std::move(planet)) {}
    explicit StressRun(std::unique_ptr<CityStress> city) : driver_(std::move(city)) {}

    void BeforeFrame() {
        std::visit([](auto& d) { d->BeforeFrame(); }, driver_);
    }
    bool Done(double seconds) const {
        return std::visit([seconds](const auto& d) { return d->Done(seconds); }, driver_);
    }
    bool playing() const {
        return std::visit([](const auto& d) { return d->playing(); }, driver_);
    }
    bool failed() const {
        return std::visit([](const auto& d) { return d->failed(); }, driver_);
    }
    const std::string& error() const {
        return std::visit([](const auto& d) -> const std::string& { return d->error(); }, driver_);
    }

private:
    std::variant<std::unique_ptr<PlanetStress>, std::unique_ptr<CityStress>> driver_;
};

}  // namespace ruinbox
