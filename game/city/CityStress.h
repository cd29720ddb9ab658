// The city mode's heavy scenario (ruinbox --headless --stress city --seconds S): from the
// game's first scene it goes home, opens the city select screen, presses its play button and,
// once the city gameplay screen is up, drives the world's pointer like a frantic player:
// every city weapon the build has tapped onto the buildings across the whole city as fast as
// its launch interval allows, a restart every 15 s and a change to the next city every 30 s.
//
//   CityStress stress(world);
//   while (!stress.Done(seconds)) {
//       stress.BeforeFrame();
//       world.Step(dt);
//   }
//   report["city"]["peakLooseFractions"] = stress.peakLooseFractions();
//
// The seconds of Done count game time from the first frame of play. A run that cannot reach
// the gameplay screen is done at once and failed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/shell/StressDriver.h"
#include "game/shell/WeaponUrbivex.h"

namespace engine {
class World;
}
class UrbivexMgr;

class CityStress : public StressDriver {
public:
    explicit CityStress(engine::World& world);

    void BeforeFrame() override;
    bool Done(double seconds) const override;
    bool playing() const override { return phase_ == Phase::Play; }
    int taps() const { return taps_; }
    int restarts() const { return restarts_; }
    int cityChanges() const { return cityChanges_; }
    // The most loose fractions counted at once during play.
    int peakLooseFractions() const { return peakLoose_; }
    // The peak of the run in progress or last finished, for the run report; -1 without one.
    static inline int lastPeakLooseFractions = -1;

    double startupLimit = 60;
    double restartEvery = 15;
    double changeCityEvery = 30;

    // Loose fractions of the current map (the report's city.looseFractions).
    static int CountLooseFractions(const UrbivexMgr& mgr);

private:
    enum class Phase { WaitHome, WaitSelect, WaitCity, Play };

    void Play(UrbivexMgr& mgr);
    // A point on screen over a random building of the map, or false if none is in view.
    bool PointOverCity(const UrbivexMgr& mgr, engine::Vector2& at) const;

    engine::World& world_;
    Phase phase_ = Phase::WaitHome;
    double phaseStart_ = 0;
    double playStart_ = 0;
    double nextRestart_ = 0;
    double nextChange_ = 0;
    bool held_ = false;
    int frame_ = 0;
    int taps_ = 0;
    int restarts_ = 0;
    int cityChanges_ = 0;
    int peakLoose_ = 0;
    size_t nextWeapon_ = 0;
    std::vector<WeaponUrbivex> weapons_;
    engine::Vector2 pointer_{0.0f};
};
