/*
 * Plays one gallery session as a state machine moved on by the frame hooks. BeforeFrame goes from
 * the home screen through the planet's select and gameplay screens to its weapons, then does the
 * same for the city; inside the Weapons stage a second machine resets, chooses, taps and pictures
 * one table row after another. A picture asked for in BeforeFrame is rendered and saved by
 * AfterFrame, so an action that leaves the screen is parked in then_ and runs at the start of the
 * next frame. Waits are measured in world time.
 */
#include "app/GalleryDriver.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/ScrollRect.h"
#include "game/city/CityEvents.h"
#include "game/city/UIChooseCity.h"
#include "game/city/UIGameplayUrbivex.h"
#include "game/city/UrbivexMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/PlanetStress.h"
#include "game/planet/UIChoosePlanet.h"
#include "game/planet/UIGameplay.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/SceneMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

namespace ruinbox {

namespace fs = std::filesystem;

// The index page builds its links with this too. Example: "planet-laser" at 1080 by 2340 gives
// "planet-laser-1080x2340.png".
std::string GalleryPictureName(const std::string& name, int w, int h) { return fmt::format("{}-{}x{}.png", name, w, h); }

namespace {

// Seconds for a screen to come up and settle before its picture, and for a reset to settle
// before the next weapon.
constexpr double kScreenSeconds = 1.5;
constexpr double kResetSeconds = 1.0;
constexpr double kStageLimit = 60.0;  // a stage that takes longer than this has failed

UIGameplay* PlanetScreen() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm && gm->uiMgr ? dynamic_cast<UIGameplay*>(gm->uiMgr->uiGameplay.Get()) : nullptr;
}

UIGameplayUrbivex* CityScreen() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm && gm->uiMgr ? dynamic_cast<UIGameplayUrbivex*>(gm->uiMgr->uiGameplayUrbivex.Get()) : nullptr;
}

// Accepts null. A screen under a hidden parent counts as not shown.
bool Shown(const BaseUI* screen) { return screen && screen->gameObject()->activeInHierarchy(); }

// The gallery shows every weapon, so none waits behind a video. Notes each one's name on
// its button for the index.
void UnlockWeapons(GalleryResult& result) {
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->gameDataMgr) return;
    for (DataWeapon& w : gm->gameDataMgr->dataWeapons) w.isUnlockByAds = false;
    for (DataWeapon& w : gm->gameDataMgr->dataWeaponsCityDestroy) w.isUnlockByAds = false;
    for (const GalleryMoment& m : GalleryMoments()) {
        const auto& list = std::string_view(m.mode) == "planet" ? gm->gameDataMgr->dataWeapons
                                                                : gm->gameDataMgr->dataWeaponsCityDestroy;
        // A button past the end of the list gets no title, and the index falls back to the table's
        // name. The key is built like the picture's name, for example "planet-laser".
        if (m.button < static_cast<int>(list.size()))
            result.titles[std::string(m.mode) + "-" + m.name] = list[static_cast<size_t>(m.button)].name;
    }
}

}  // namespace

// True once the loading overlay has been away for the given time. While it is up, clearSince_
// follows now and the difference stays 0; a negative clearSince_ means that the count has not
// begun. If the overlay is last seen at 3.2 s, a wait of 1.5 ends at 4.7 s. Callers put this last
// in their conditions, so it is not consulted until the screen itself is there.
bool GalleryDriver::Settled(double now, double seconds) {
    GameMgr* gm = GameMgr::instance.Get();
    engine::GameObject* cover = gm ? gm->LoadingOverlay() : nullptr;
    if ((cover && cover->activeInHierarchy()) || clearSince_ < 0) clearSince_ = now;
    return now - clearSince_ >= seconds;
}

bool GalleryDriver::BeforeFrame(engine::World& world) {
    if (failed()) return false;
    const double now = world.time.time;
    if (then_) {
        // then_ is emptied before its action runs, so the action happens once. The stage it enters
        // is first looked at in the next frame.
        std::exchange(then_, {})();
        return !failed();
    }
    // The Weapons stage restarts since_ at each reset and each tap, so there the limit applies to
    // a single step, and a row's seconds must stay below it.
    if (now - since_ > kStageLimit) return Fail(fmt::format("the gallery stopped at stage {} of its session", int(stage_)));
    GameMgr* gm = GameMgr::instance.Get();
    const std::string home(GameConfig::dictSceneNames.at(SceneType::Home));
    switch (stage_) {
        case Stage::Home:
            if (world.activeSceneName() == home && gm && gm->sceneMgr && Settled(now, kScreenSeconds)) {
                Picture("home");
                // Loading the next scene right here would begin to leave the home screen before
                // AfterFrame has drawn it.
                then_ = [this, gm, now] {
                    gm->sceneMgr->LoadSceneAstrivex();
                    Enter(Stage::PlanetSelect, now);
                };
            }
            return true;
        case Stage::PlanetSelect: {
            PlanetMgr* mgr = PlanetMgr::instance.Get();
            auto* screen = gm && gm->uiMgr ? dynamic_cast<UIChoosePlanet*>(gm->uiMgr->uiChoosePlanet.Get()) : nullptr;
            // The instance is global and a gallery plays several sessions in one process, so the
            // manager must also belong to this world before its screen counts as ready.
            if (mgr && mgr->gameObject()->world() == &world && Shown(screen) && Settled(now, kScreenSeconds)) {
                Picture("planet-select");
                then_ = [this, screen, now] {
                    screen->EnterGame();
                    Enter(Stage::PlanetPlay, now);
                };
            }
            return true;
        }
        case Stage::PlanetPlay:
            if (Shown(PlanetScreen()) && Settled(now, kScreenSeconds)) {
                UnlockWeapons(result_);
                Picture("planet-gameplay");
                mode_ = "planet";
                row_ = 0;
                step_ = Step::Reset;
                // No then_ is needed: the first reset comes with the next BeforeFrame, after this
                // picture has been saved.
                Enter(Stage::Weapons, now);
            }
            return true;
        case Stage::CityHome:
            // No picture is taken here, as the home screen already has one from the start of the
            // session.
            if (world.activeSceneName() == home && gm && gm->popupMgr && now - since_ >= 0.5) {
                gm->popupMgr->ShowPopup(PopupName::PopupChooseCity, CanvasType::CanvasMainHome);
                Enter(Stage::CitySelect, now);
            }
            return true;
        case Stage::CitySelect: {
            auto* screen = gm && gm->uiMgr ? dynamic_cast<UIChooseCity*>(gm->uiMgr->uiChooseCity.Get()) : nullptr;
            if (Shown(screen) && Settled(now, kScreenSeconds)) {
                Picture("city-select");
                then_ = [this, screen, now] {
                    screen->OnPlay();
                    Enter(Stage::CityPlay, now);
                };
            }
            return true;
        }
        case Stage::CityPlay: {
            UrbivexMgr* mgr = UrbivexMgr::instance.Get();
            if (mgr && mgr->gameObject()->world() == &world && Shown(CityScreen()) && Settled(now, kScreenSeconds)) {
                UnlockWeapons(result_);
                Picture("city-gameplay");
                mode_ = "city";
                step_ = Step::Reset;
                Enter(Stage::Weapons, now);
            }
            return true;
        }
        case Stage::Weapons:
            return Weapons(world, now);
        case Stage::Done:
            return false;
    }
    return false;
}

// Puts the target back to its state before any strike, so no weapon's picture shows the damage of
// the one before. A screen that has gone ends the whole session rather than counting against one
// weapon.
bool GalleryDriver::ResetMode(engine::World& world) {
    if (mode_ == "planet") {
        PlanetMgr* mgr = PlanetMgr::instance.Get();
        UIGameplay* screen = PlanetScreen();
        if (!mgr || !screen) return Fail("the planet gameplay screen went away");
        mgr->ResetPlanet(static_cast<int>(mgr->currentPlanet));
        screen->ResetWeaponSelected();
    } else {
        UIGameplayUrbivex* screen = CityScreen();
        if (!UrbivexMgr::instance.Get() || !screen) return Fail("the city gameplay screen went away");
        // What the restart button does, without its advert.
        world.sceneSettings.ambientColor = GameConfig::ColorDefaultEnvironment;
        RaiseCityReset();
        screen->ResetWeaponSelected();
    }
    return true;
}

// An empty answer means that the weapon can be launched. Buttons count from 0 and weapon values
// from 1, so button 0 asks about value 1.
std::string GalleryDriver::WhyUnavailable(const GalleryMoment& m) const {
    const bool can = std::string_view(m.mode) == "planet"
                         ? PlanetMgr::instance.Get() && PlanetMgr::instance->CanLaunch(static_cast<WeaponType>(m.button + 1))
                         : UrbivexMgr::CanLaunch(static_cast<WeaponUrbivex>(m.button + 1));
    return can ? "" : "its templates are not in this build";
}

// Reads the selection back from the game instead of trusting the click, so a button that did not
// respond turns into a failed row. The gameplay screen must exist; ResetMode checked that a step
// earlier.
bool GalleryDriver::Choose(const GalleryMoment& m) {
    // Through the weapon bar, as a tap on the button would: the button lights up.
    if (std::string_view(m.mode) == "planet") {
        if (engine::GameObject* item = PlanetScreen()->WeaponItem(m.button)) engine::ScrollRect::BringIntoView(*item);
        PlanetScreen()->OnClickWeapon(m.button);
        return PlanetMgr::instance.Get() && PlanetMgr::instance->weaponSelected == static_cast<WeaponType>(m.button + 1);
    }
    CityScreen()->OnClickWeapon(m.button);
    GameMgr* gm = GameMgr::instance.Get();
    return gm && gm->generalVariables &&
           gm->generalVariables->weaponUrbivexSelected == static_cast<WeaponUrbivex>(m.button + 1);
}

// A city row at (0.5, 0.55) on a 1280x720 screen gives (640, 396). For a planet centred at (640,
// 360) with a radius of 200 pixels, the laser's (-0.45, 0.15) gives (550, 390). False means that
// the planet's place on screen could not be found.
bool GalleryDriver::TapPoint(const GalleryMoment& m, engine::Vector2& at) const {
    if (std::string_view(m.mode) == "planet") {
        engine::Vector2 centre;
        float radius = 0;
        if (!PlanetMgr::instance.Get() || !PlanetStress::PlanetOnScreen(*PlanetMgr::instance, centre, radius)) return false;
        at = centre + engine::Vector2(m.tapX, m.tapY) * radius;
        return true;
    }
    at = {m.tapX * static_cast<float>(engine::Screen::width()), m.tapY * static_cast<float>(engine::Screen::height())};
    return true;
}

bool GalleryDriver::Weapons(engine::World& world, double now) {
    const auto& moments = GalleryMoments();
    while (row_ < moments.size() && mode_ != moments[row_].mode) ++row_;
    // Past the last row the current mode is finished: the planet half goes on to the city, and the
    // city half ends the session.
    if (row_ >= moments.size()) {
        if (mode_ == "planet") {
            GameMgr* gm = GameMgr::instance.Get();
            if (!gm || !gm->sceneMgr) return Fail("the planet mode has no game root");
            gm->sceneMgr->LoadSceneHome();
            // The city's half starts from its own seed, whatever the planet's weapons drew.
            engine::Random::InitState(kGalleryCitySeed);
            // Back to the top of the table; with mode_ at "city" the search above skips the
            // planet's rows.
            row_ = 0;
            Enter(Stage::CityHome, now);
            return true;
        }
        Enter(Stage::Done, now);
        return false;
    }
    const GalleryMoment& m = moments[row_];
    engine::Input& in = world.input;
    switch (step_) {
        case Step::Reset:
            if (!ResetMode(world)) return false;
            step_ = Step::Choose;
            since_ = now;
            return true;
        case Step::Choose: {
            if (now - since_ < kResetSeconds) return true;
            if (const std::string why = WhyUnavailable(m); !why.empty()) {
                const std::string line = fmt::format("{} {}: {}", m.mode, m.name, why);
                // Each size plays the full table into the same result, so without this check a
                // missing weapon would be listed once per size. WriteIndex looks for the start of
                // this line, so the two formats must change together.
                if (std::find(result_.missing.begin(), result_.missing.end(), line) == result_.missing.end())
                    result_.missing.push_back(line);
                ++row_;
                step_ = Step::Reset;
                return true;
            }
            // Seeded after the reset has settled, so the row does not depend on how many random
            // numbers the earlier weapons drew.
            engine::Random::InitState(m.seed);
            if (!Choose(m) || !TapPoint(m, pointer_)) {
                result_.failed.push_back(fmt::format("{} {}: its button did not choose it", m.mode, m.name));
                ++row_;
                step_ = Step::Reset;
                return true;
            }
            // An untouched session goes through the same steps at the same times, but the pointer
            // is never pressed.
            if (!untouched_) in.Press(pointer_);
            // Kept apart because a sweep moves pointer_, while the result reports where the weapon
            // was first tapped.
            tap_ = pointer_;
            held_ = !untouched_;
            step_ = Step::Tapped;
            since_ = now;
            return true;
        }
        case Step::Tapped: {
            const bool sweeps = m.sweepX != 0 || m.sweepY != 0;
            // Comes one frame after the press, which makes it a short tap. A sweeping weapon stays
            // held instead.
            if (held_ && !sweeps) {
                in.Release(pointer_);
                held_ = false;
            } else if (held_) {
                engine::Vector2 centre;
                float radius = 0;
                if (PlanetMgr::instance.Get() && PlanetStress::PlanetOnScreen(*PlanetMgr::instance, centre, radius)) {
                    const float f = static_cast<float>(std::min(1.0, (now - since_) / m.seconds));
                    // The centre and radius are read anew each frame, so the sweep follows a
                    // planet that moves. Halfway through the laser's 1.6 s, f is 0.5 and the
                    // offset is (-0.45 + 0.45, 0.15 - 0.15), the exact centre; f stops at 1.
                    pointer_ = centre + (engine::Vector2(m.tapX, m.tapY) + engine::Vector2(m.sweepX, m.sweepY) * f) * radius;
                    in.Move(pointer_);
                }
            }
            // The small allowance absorbs rounding in the time difference, which could otherwise
            // fall just short of the moment and put the picture one frame late.
            if (now - since_ + 1e-6 >= m.seconds) {
                Picture(std::string(m.mode) + "-" + m.name, true);
                step_ = Step::Picture;
            }
            return true;
        }
        case Step::Picture:
            // Reached a frame after the picture was asked for, so a held beam is still on when
            // AfterFrame draws it.
            if (held_) {
                in.Release(pointer_);
                held_ = false;
            }
            ++row_;
            step_ = Step::Reset;
            return true;
    }
    return true;
}

void GalleryDriver::AfterFrame(engine::World& world, engine::Window& window) {
    if (picture_.empty()) return;
    // Cleared before drawing, so a picture that cannot be saved is not tried again every frame.
    const std::string name = std::exchange(picture_, {});
    // DrawGallery turned off the drawing of each frame, so the one to be saved has to be rendered
    // here.
    world.Service<engine::Renderer>().RenderFrame();
    const fs::path path = folder_ / GalleryPictureName(name, w_, h_);
    if (!window.SaveScreenshot(path.string())) {
        // A failed write is noted and the session goes on; RunGallery then returns 1.
        result_.failed.push_back(fmt::format("{}: '{}' cannot be written", name, path.string()));
        return;
    }
    if (pictureOfWeapon_) {
        ++result_.drawn;
        result_.weapons.push_back({path.filename().string(), tap_.x, tap_.y});
    }
    engine::Log::Info("gallery: {}", path.string());
}

}  // namespace ruinbox
