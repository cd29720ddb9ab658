/*
 * Plays the city mode by itself through a small state machine that BeforeFrame advances ahead of a
 * world step. The waiting phases watch for a scene or screen, trigger the next one and fail the
 * run when it takes longer than startupLimit. Once in play, a frame does at most one thing to the
 * game: release the pointer, change city, restart or tap. Times are read from the world's game
 * clock, so the pace follows the simulated time and not the wall clock.
 */
#include "game/city/CityStress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UIChooseCity.h"
#include "game/city/UIGameplayUrbivex.h"
#include "game/city/UrbivexMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

namespace {

// Time for the select screen to come up before "play" is pressed, and for a fresh city to
// settle before the first tap.
constexpr double kSelectSeconds = 0.4;
// Taps start this long after play begins, and Done adds the same time to the run. With 10 seconds
// asked for, taps run from 0.6 to 10.6, so the full 10 seconds are under load.
constexpr double kSettleSeconds = 0.6;
constexpr int kCountEvery = 10;  // frames between two counts of the loose pieces

}  // namespace

// The peak is static and outlives a run, so it is cleared here: a run that fails before play must
// not show the figure of the one before.
CityStress::CityStress(engine::World& world) : StressDriver("city"), world_(world) { lastPeakLooseFractions = -1; }

bool CityStress::Done(double seconds) const {
    // A failed run stops advancing its phases, so without this line a caller looping on Done could
    // wait forever.
    if (failed()) return true;
    return phase_ == Phase::Play && world_.time.time - playStart_ >= seconds + kSettleSeconds;
}

int CityStress::CountLooseFractions(const UrbivexMgr& mgr) {
    int loose = 0;
    engine::GameObject* map = mgr.map_obj.Get();
    if (!map) return 0;
    for (GroupFractionController* b : map->GetComponentsInChildren<GroupFractionController>()) {
        if (b->GetComponent<engine::Rigidbody>()) continue;  // whole
        for (engine::Transform* child : b->transform()->children())
            if (auto* rb = child->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic) ++loose;
    }
    return loose;
}

void CityStress::BeforeFrame() {
    if (failed()) return;
    const double now = world_.time.time;
    GameMgr* gm = GameMgr::instance.Get();
    UrbivexMgr* mgr = UrbivexMgr::instance.Get();
    // The manager is reached through a global instance, so it must also be checked to live in the
    // world being driven.
    const bool mgrHere = mgr && mgr->gameObject() && mgr->gameObject()->world() == &world_;
    switch (phase_) {
        case Phase::WaitHome:
            if (world_.activeSceneName() == GameConfig::dictSceneNames.at(SceneType::Home)) {
                if (!gm || !gm->popupMgr) return Fail("the home scene has no game root");
                // What the home screen's city button does.
                gm->popupMgr->ShowPopup(PopupName::PopupChooseCity, CanvasType::CanvasMainHome);
                phase_ = Phase::WaitSelect;
                phaseStart_ = now;
            } else if (now > startupLimit) {
                Fail("the game never reached the home scene");
            }
            break;
        case Phase::WaitSelect: {
            auto* screen = gm && gm->uiMgr ? dynamic_cast<UIChooseCity*>(gm->uiMgr->uiChooseCity.Get()) : nullptr;
            if (screen && screen->gameObject()->activeInHierarchy() && now - phaseStart_ >= kSelectSeconds) {
                screen->OnPlay();  // the first city needs no video
                phase_ = Phase::WaitCity;
                phaseStart_ = now;
            } else if (now - phaseStart_ > startupLimit) {
                Fail("the city select screen never came up");
            }
            break;
        }
        case Phase::WaitCity: {
            auto* screen = gm && gm->uiMgr ? dynamic_cast<UIGameplayUrbivex*>(gm->uiMgr->uiGameplayUrbivex.Get()) : nullptr;
            if (mgrHere && screen && screen->gameObject()->activeInHierarchy()) {
                // Relies on the weapon values running without a break from 1 to Thunder. If none
                // can be launched the list stays empty, and play goes on with restarts and city
                // changes but no taps.
                for (int w = 1; w <= static_cast<int>(WeaponUrbivex::Thunder); ++w)
                    if (UrbivexMgr::CanLaunch(static_cast<WeaponUrbivex>(w))) weapons_.push_back(static_cast<WeaponUrbivex>(w));
                phase_ = Phase::Play;
                playStart_ = now;
                nextRestart_ = playStart_ + restartEvery;
                nextChange_ = playStart_ + changeCityEvery;
            } else if (now - phaseStart_ > startupLimit) {
                Fail("the city gameplay screen never came up");
            }
            break;
        }
        case Phase::Play:
            if (!mgrHere) return Fail("the city controller went away during play");
            Play(*mgr);
            break;
    }
}

bool CityStress::PointOverCity(const UrbivexMgr& mgr, engine::Vector2& at) const {
    engine::GameObject* map = mgr.map_obj.Get();
    if (!map || !mgr.maincam) return false;
    const auto buildings = map->GetComponentsInChildren<GroupFractionController>();
    if (buildings.empty()) return false;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The index relies on the integer Range leaving out its upper bound. Ground slabs use up
        // one of the eight tries.
        GroupFractionController* b = buildings[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(buildings.size())))];
        if (b->isGround) continue;
        // Aims 2 units above the building's origin. A point with z of 0 or less is not in front of
        // the camera; on a screen 1000 pixels high, y must lie between 250 and 850.
        const engine::Vector3 s = mgr.maincam->WorldToScreenPoint(b->transform()->position() + engine::Vector3(0, 2, 0));
        // Clear of the header and the weapon bar.
        if (s.z > 0 && s.x > 0 && s.x < w && s.y > h * 0.25f && s.y < h * 0.85f) {
            at = {s.x, s.y};
            return true;
        }
    }
    return false;
}

void CityStress::Play(UrbivexMgr& mgr) {
    const double now = world_.time.time;
    // Counting walks the whole map, so it is done on one frame in ten; a shorter peak between two
    // counts can be missed.
    if (++frame_ % kCountEvery == 0) {
        peakLoose_ = std::max(peakLoose_, CountLooseFractions(mgr));
        lastPeakLooseFractions = peakLoose_;
    }
    // The press stays down for one world step and is released on the next call, so a tap takes two
    // frames. This comes before the other actions so that no city change or restart happens with
    // the pointer down.
    if (held_) {
        world_.input.Release(pointer_);
        held_ = false;
        return;
    }
    GameMgr* gm = GameMgr::instance.Get();
    GeneralVariables* vars = gm ? gm->generalVariables.get() : nullptr;
    // Checked before the restart because both fall due at about 30 s: the change wins and moves
    // the next restart to about 45 s.
    if (now >= nextChange_) {
        // What a pick in the city list does, without its advert.
        GameDataMgr* data = gm ? gm->gameDataMgr.get() : nullptr;
        // Without a known city count the remainder is taken by 1, which gives city 0. With 3
        // cities, city 2 is followed by city 0.
        const int cities = data && data->maxCity > 0 ? data->maxCity : 1;
        const int next = (mgr.currentMap + 1) % cities;
        if (vars) vars->currentCity = next;
        mgr.InitMap(next);
        ++cityChanges_;
        nextChange_ = now + changeCityEvery;
        nextRestart_ = now + restartEvery;
        return;
    }
    if (now >= nextRestart_) {
        // What the restart button does, without its advert.
        world_.sceneSettings.ambientColor = GameConfig::ColorDefaultEnvironment;
        RaiseCityReset();
        ++restarts_;
        nextRestart_ = now + restartEvery;
        return;
    }
    if (now - playStart_ < kSettleSeconds || weapons_.empty() || !vars) return;
    // One tap a frame, going round the weapons that are ready.
    for (size_t i = 0; i < weapons_.size(); ++i) {
        // Starts from the weapon after the last one used, so a quick weapon cannot crowd out the
        // others. With 3 weapons and nextWeapon_ at 2 the order is 2, 0, 1; if 0 is the first one
        // ready, the next search starts at 1.
        const WeaponUrbivex w = weapons_[(nextWeapon_ + i) % weapons_.size()];
        if (!mgr.IsWeaponReady(w)) continue;
        if (!PointOverCity(mgr, pointer_)) return;
        // Selected before the press, so the choice is in place when the world step handles it.
        vars->weaponUrbivexSelected = w;
        world_.input.Press(pointer_);
        held_ = true;
        ++taps_;
        nextWeapon_ = (nextWeapon_ + i + 1) % weapons_.size();
        return;
    }
}
