// The planet mode's heavy scenario (ruinbox --headless --stress planet --seconds S): from the
// game's first scene it goes home, enters the planet mode and starts playing, then drives the
// world's pointer like a frantic player: the space worm, the twin dragon, meteorites, meteorite
// showers and thunder tapped onto the planet as fast as their launch intervals allow, the laser
// held and swept round the planet (off its edge and back), the camera orbited by drags beside
// the planet, and the planet reset or switched every so often.
//
//   PlanetStress stress(world);
//   while (!stress.Done(seconds)) {
//       stress.BeforeFrame();
//       world.Step(dt);
//   }
//   if (stress.failed()) Log::Error("{}", stress.error());
//
// The seconds of Done count game time from the first frame of play. A run that cannot reach
// the gameplay state (no root, no planet scene) is done at once and failed.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "game/shell/StressDriver.h"
#include "game/shell/WeaponType.h"

namespace engine {
class World;
}
class PlanetMgr;

class PlanetStress : public StressDriver {
public:
    // Where the planet shows on screen: its centre and radius in pixels; false when it is not in view.
    static bool PlanetOnScreen(const PlanetMgr& mgr, engine::Vector2& centre, float& radius);
    explicit PlanetStress(engine::World& world);

    void BeforeFrame() override;
    bool Done(double seconds) const override;
    bool playing() const override { return phase_ == Phase::Play; }
    // Weapon taps pressed onto the planet (each when its weapon's interval had passed).
    int taps() const { return taps_; }
    int resets() const { return resets_; }

    // Game seconds the start-up may take before the run is declared failed.
    double startupLimit = 60;
    // Seconds between resets (every second one switches to the next planet instead).
    double resetEvery = 15;

private:
    enum class Phase { WaitHome, WaitPlanet, Play };

    void EnterPlanetMode();
    void EnterGameplay(PlanetMgr& mgr);
    void Play(PlanetMgr& mgr);
    void TapWeapons(PlanetMgr& mgr, const engine::Vector2& centre, float radius);
    void HoldLaser(PlanetMgr& mgr, const engine::Vector2& centre, float radius, double t);
    void Orbit(const engine::Vector2& centre, float radius, double t);
    void Release();
    bool Ready(const PlanetMgr& mgr, WeaponType weapon) const;
    // The planet's centre on screen and its radius in pixels.

    engine::World& world_;
    Phase phase_ = Phase::WaitHome;
    double phaseStart_ = 0;
    double playStart_ = 0;
    double nextReset_ = 0;
    bool held_ = false;
    int segment_ = -1;
    int taps_ = 0;
    int resets_ = 0;
    engine::Vector2 pointer_{0.0f};
};
