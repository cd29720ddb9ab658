#include "game/planet/PlanetStress.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/UIChoosePlanet.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/ui/UIMgr.h"

namespace {

// One round of play: taps of the tapped weapons, a laser sweep, an orbit drag.
constexpr double kTapSeconds = 4.0;
constexpr double kLaserSeconds = 2.5;
constexpr double kOrbitSeconds = 1.0;
constexpr double kRoundSeconds = kTapSeconds + kLaserSeconds + kOrbitSeconds;
// Time for the select screen to come up before "play" is pressed, and for the reset's
// regeneration before the first tap.
constexpr double kSelectSeconds = 0.4;
constexpr double kSettleSeconds = 0.6;
constexpr float kPlanetRadius = 9.5f;

// Each is tapped again as soon as its launch interval lets it, the heaviest first: the
// serpents among the ships, so a worm digs and dragons crawl and burn whenever their
// intervals allow.
constexpr WeaponType kTapped[] = {
    WeaponType::SuperLaserShip, WeaponType::LaserShip2, WeaponType::LaserShip1, WeaponType::WarShip1,
    WeaponType::ShipShield,     WeaponType::SpaceWorm,  WeaponType::MachineDragon, WeaponType::Blackhole,
    WeaponType::Bomb,           WeaponType::SmallRocket, WeaponType::BigRocket,  WeaponType::Thunder,
    WeaponType::Meteorite,      WeaponType::MeteoriteShower};

}  // namespace

PlanetStress::PlanetStress(engine::World& world) : StressDriver("planet"), world_(world) {}

bool PlanetStress::Done(double seconds) const {
    if (failed()) return true;
    // The settling pause belongs to the seconds asked for; the tolerance absorbs the sum of
    // frame times landing a hair below a whole number of frames.
    return phase_ == Phase::Play && world_.time.time - playStart_ >= seconds - 1e-6;
}

void PlanetStress::BeforeFrame() {
    if (failed()) return;
    const double now = world_.time.time;
    PlanetMgr* mgr = PlanetMgr::instance.Get();
    const bool mgrHere = mgr && mgr->gameObject() && mgr->gameObject()->world() == &world_;
    switch (phase_) {
        case Phase::WaitHome:
            if (mgrHere) {  // started straight in the planet scene
                phase_ = Phase::WaitPlanet;
                phaseStart_ = now;
            } else if (world_.activeSceneName() == GameConfig::dictSceneNames.at(SceneType::Home)) {
                EnterPlanetMode();
            } else if (now > startupLimit) {
                Fail("the game never reached the home scene");
            }
            break;
        case Phase::WaitPlanet:
            if (mgrHere && mgr->corouSlidePlanet && now - phaseStart_ >= kSelectSeconds) {
                EnterGameplay(*mgr);
            } else if (now > startupLimit) {
                Fail("the planet scene never reached its select state");
            }
            break;
        case Phase::Play:
            if (!mgrHere) return Fail("the planet controller went away during play");
            Play(*mgr);
            break;
    }
}

void PlanetStress::EnterPlanetMode() {
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->sceneMgr) return Fail("the home scene has no game root");
    // What the home screen's planet button does.
    gm->sceneMgr->LoadSceneAstrivex();
    phase_ = Phase::WaitPlanet;
    phaseStart_ = world_.time.time;
}

void PlanetStress::EnterGameplay(PlanetMgr& mgr) {
    // Through the select screen when it is up, as its play button would; it also opens the
    // gameplay screen, whose widgets belong in the frame cost.
    GameMgr* gm = GameMgr::instance.Get();
    auto* screen = gm && gm->uiMgr ? dynamic_cast<UIChoosePlanet*>(gm->uiMgr->uiChoosePlanet.Get()) : nullptr;
    if (screen && screen->gameObject()->activeInHierarchy())
        screen->EnterGame();
    else
        mgr.EnterGameplay();
    phase_ = Phase::Play;
    playStart_ = world_.time.time;
    nextReset_ = playStart_ + resetEvery;
}

bool PlanetStress::PlanetOnScreen(const PlanetMgr& mgr, engine::Vector2& centre, float& radius) {
    if (!mgr.maincam || !mgr.targetPlanet) return false;
    const engine::Vector3 c = mgr.targetPlanet->position();
    const engine::Vector3 edge = c + mgr.maincam->transform()->right() * kPlanetRadius;
    const engine::Vector3 sc = mgr.maincam->WorldToScreenPoint(c);
    const engine::Vector3 se = mgr.maincam->WorldToScreenPoint(edge);
    centre = {sc.x, sc.y};
    radius = glm::length(engine::Vector2(se.x, se.y) - centre);
    return sc.z > 0 && radius > 1;
}

bool PlanetStress::Ready(const PlanetMgr& mgr, WeaponType weapon) const {
    const float* interval = GameConfig::IntervalSpawnWeaponOrbivex.find(weapon);
    const float last = mgr.last_mark_spawns[static_cast<size_t>(weapon)];
    return interval && world_.time.time - static_cast<double>(last) > static_cast<double>(*interval) + 2e-4;
}

void PlanetStress::Play(PlanetMgr& mgr) {
    const double now = world_.time.time;
    const double t = now - playStart_ - kSettleSeconds;
    if (t < 0) return;
    if (now >= nextReset_ && !held_) {
        // Every other time a planet switch, the heavier of the two.
        if (resets_ % 2 == 0)
            mgr.ResetPlanet(static_cast<int>(mgr.currentPlanet));
        else
            mgr.SwitchPlanet((static_cast<int>(mgr.currentPlanet) + 1) % 9);
        ++resets_;
        nextReset_ = now + resetEvery;
        return;
    }
    engine::Vector2 centre;
    float radius = 0;
    if (!PlanetOnScreen(mgr, centre, radius)) {
        centre = {static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height()) * 0.5f};
        radius = static_cast<float>(engine::Screen::height()) * 0.3f;
    }
    const double inRound = std::fmod(t, kRoundSeconds);
    const int segment = inRound < kTapSeconds ? 0 : inRound < kTapSeconds + kLaserSeconds ? 1 : 2;
    if (segment != segment_) {
        Release();  // each gesture ends before the next begins
        segment_ = segment;
        return;
    }
    if (segment == 0)
        TapWeapons(mgr, centre, radius);
    else if (segment == 1)
        HoldLaser(mgr, centre, radius, inRound - kTapSeconds);
    else
        Orbit(centre, radius, inRound - kTapSeconds - kLaserSeconds);
}

void PlanetStress::TapWeapons(PlanetMgr& mgr, const engine::Vector2& centre, float radius) {
    if (held_) return Release();
    for (WeaponType weapon : kTapped) {
        if (!Ready(mgr, weapon)) continue;
        mgr.weaponSelected = weapon;
        pointer_ = centre + engine::Random::insideUnitCircle() * (radius * 0.6f);
        world_.input.Press(pointer_);
        held_ = true;
        ++taps_;
        return;
    }
}

void PlanetStress::HoldLaser(PlanetMgr& mgr, const engine::Vector2& centre, float radius, double t) {
    // A loop round the planet that swells past its rim and back, so the beam also goes off.
    const float a = static_cast<float>(t) * 2.4f;
    const float r = radius * (0.55f + 0.55f * std::sin(static_cast<float>(t) * 1.3f));
    pointer_ = centre + engine::Vector2(std::cos(a), std::sin(a)) * r;
    if (!held_) {
        mgr.weaponSelected = WeaponType::Laser;
        pointer_ = centre;
        world_.input.Press(pointer_);
        held_ = true;
        return;
    }
    world_.input.Move(pointer_);
}

void PlanetStress::Orbit(const engine::Vector2& centre, float radius, double t) {
    const engine::Vector2 start = centre + engine::Vector2(-radius * 1.35f, radius * 0.2f);
    if (!held_) {
        pointer_ = start;
        world_.input.Press(pointer_);
        held_ = true;
        return;
    }
    pointer_ = start + engine::Vector2(static_cast<float>(t) * 260.0f, static_cast<float>(std::sin(t * 3.0)) * 60.0f);
    world_.input.Move(pointer_);
}

void PlanetStress::Release() {
    if (!held_) return;
    world_.input.Release(pointer_);
    held_ = false;
}
