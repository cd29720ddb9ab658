#include "app/Gallery.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "app/Runner.h"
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

const std::vector<GalleryMoment>& GalleryMoments() {
    // Planet taps are in planet radii from its centre on screen; city taps in fractions of
    // the screen. A sweep moves the held pointer by that much over the moment (the laser).
    static const std::vector<GalleryMoment> moments = {
        {"planet", "laser", 0, 101, -0.45f, 0.15f, 0.9f, -0.3f, 1.6f, "the beam burning a furrow across the crust"},
        {"planet", "big-rocket", 1, 102, 0.1f, 0.2f, 0, 0, 0.9f, "the rocket an instant before it hits"},
        {"planet", "laser-ship", 2, 103, 0.0f, 0.1f, 0, 0, 3.0f, "the ship on its pass, firing"},
        {"planet", "meteorite", 3, 104, 0.2f, 0.1f, 0, 0, 0.8f, "the rock falling in with its trail"},
        {"planet", "rocket-salvo", 4, 105, -0.1f, 0.2f, 0, 0, 0.7f, "the salvo converging on the tap"},
        {"planet", "laser-ship-2", 5, 106, 0.1f, -0.1f, 0, 0, 3.0f, "the twin-beam ship burning the surface"},
        {"planet", "ship-shield", 6, 107, 0.0f, 0.0f, 0, 0, 2.5f, "the shielded ship holding its ground"},
        {"planet", "warship", 7, 108, -0.1f, 0.1f, 0, 0, 3.0f, "the warship's broadside"},
        {"planet", "electric-bomb", 8, 109, 0.15f, 0.15f, 0, 0, 4.2f, "the bomb's detonation, a ball of arcs"},
        {"planet", "twin-dragon", 9, 110, 0.0f, 0.2f, 0, 0, 7.0f, "the twin dragon crawling and burning"},
        {"planet", "black-hole", 10, 111, 0.1f, 0.0f, 0, 0, 2.2f, "the black hole mid-bite"},
        {"planet", "meteorite-shower", 11, 112, 0.0f, 0.15f, 0, 0, 1.4f, "the shower pounding the crust"},
        {"planet", "thunder", 12, 113, 0.05f, 0.1f, 0, 0, 0.12f, "the bolt striking"},
        {"planet", "planet-destroyer", 13, 114, 0.0f, 0.0f, 0, 0, 4.0f, "the destroyer's beam into the core"},
        {"planet", "space-worm", 14, 115, 0.1f, 0.1f, 0, 0, 3.5f, "the worm digging through the crust"},
        {"city", "rocket", 0, 201, 0.5f, 0.55f, 0, 0, 1.2f, "the rocket striking a tower"},
        {"city", "meteoroid", 1, 202, 0.5f, 0.55f, 0, 0, 1.3f, "the rock smashing in"},
        {"city", "bomber", 2, 203, 0.5f, 0.55f, 0, 0, 3.0f, "the bomber's stick falling across the streets"},
        {"city", "helicopter", 3, 204, 0.5f, 0.55f, 0, 0, 3.0f, "the helicopter strafing"},
        {"city", "dragon", 4, 205, 0.5f, 0.55f, 0, 0, 3.0f, "the dragon's flame"},
        {"city", "tornado", 5, 206, 0.5f, 0.55f, 0, 0, 4.0f, "the tornado lifting debris"},
        {"city", "rhino", 6, 207, 0.5f, 0.55f, 0, 0, 2.5f, "the rhino ramming a building"},
        {"city", "nuclear-bomb", 7, 208, 0.5f, 0.55f, 0, 0, 3.8f, "the nuclear mushroom"},
        {"city", "black-hole", 8, 209, 0.5f, 0.55f, 0, 0, 2.0f, "the black hole tearing a block apart"},
        {"city", "earthquake", 9, 210, 0.5f, 0.55f, 0, 0, 3.0f, "the quake shaking the towers down"},
        {"city", "thunder", 10, 211, 0.5f, 0.55f, 0, 0, 0.15f, "the bolt striking"},
    };
    return moments;
}

namespace {

// Seconds for a screen to come up and settle before its picture, and for a reset to settle
// before the next weapon.
constexpr double kScreenSeconds = 1.5;
constexpr double kResetSeconds = 1.0;
constexpr double kStageLimit = 60.0;  // a stage that takes longer than this has failed
constexpr unsigned long long kStartSeed = 1, kCitySeed = 2;

std::string PictureName(const std::string& name, int w, int h) { return fmt::format("{}-{}x{}.png", name, w, h); }

// Plays the gallery's session one frame at a time through the runner's hooks: the screens,
// then each weapon's moment, asking for a picture when one is due.
class GalleryDriver {
public:
    GalleryDriver(fs::path folder, int w, int h, bool untouched, GalleryResult& result)
        : folder_(std::move(folder)), w_(w), h_(h), untouched_(untouched), result_(result) {}

    bool BeforeFrame(engine::World& world);
    void AfterFrame(engine::World& world, engine::Window& window);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    enum class Stage { Home, PlanetSelect, PlanetPlay, CityHome, CitySelect, CityPlay, Weapons, Done };
    enum class Step { Reset, Choose, Tapped, Picture };

    void Enter(Stage s, double now) {
        stage_ = s;
        since_ = now;
        clearSince_ = -1;
    }
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    void Picture(std::string name, bool weapon = false) {
        picture_ = std::move(name);
        pictureOfWeapon_ = weapon;
    }
    // True once the screen has been clear of the loading cover for `seconds`.
    bool Settled(double now, double seconds);
    bool Weapons(engine::World& world, double now);
    bool ResetMode(engine::World& world);
    std::string WhyUnavailable(const GalleryMoment& m) const;
    bool Choose(const GalleryMoment& m);
    bool TapPoint(const GalleryMoment& m, engine::Vector2& at) const;

    fs::path folder_;
    int w_, h_;
    bool untouched_;
    GalleryResult& result_;
    Stage stage_ = Stage::Home;
    double since_ = 0;
    std::string mode_ = "planet";
    size_t row_ = 0;
    Step step_ = Step::Reset;
    engine::Vector2 pointer_{0, 0};
    engine::Vector2 tap_{0, 0};
    bool held_ = false;
    double clearSince_ = -1;
    std::function<void()> then_;  // what follows a picture, done on the frame after it
    std::string picture_;  // the picture this frame is to be saved as
    bool pictureOfWeapon_ = false;
    std::string error_;
};

UIGameplay* PlanetScreen() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm && gm->uiMgr ? dynamic_cast<UIGameplay*>(gm->uiMgr->uiGameplay.Get()) : nullptr;
}

UIGameplayUrbivex* CityScreen() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm && gm->uiMgr ? dynamic_cast<UIGameplayUrbivex*>(gm->uiMgr->uiGameplayUrbivex.Get()) : nullptr;
}

bool Shown(const BaseUI* screen) { return screen && screen->gameObject()->activeInHierarchy(); }

// The gallery shows every weapon, so none waits behind a video.
void UnlockWeapons() {
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->gameDataMgr) return;
    for (DataWeapon& w : gm->gameDataMgr->dataWeapons) w.isUnlockByAds = false;
    for (DataWeapon& w : gm->gameDataMgr->dataWeaponsCityDestroy) w.isUnlockByAds = false;
}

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
        std::exchange(then_, {})();
        return !failed();
    }
    if (now - since_ > kStageLimit) return Fail(fmt::format("the gallery stopped at stage {} of its session", int(stage_)));
    GameMgr* gm = GameMgr::instance.Get();
    const std::string home(GameConfig::dictSceneNames.at(SceneType::Home));
    switch (stage_) {
        case Stage::Home:
            if (world.activeSceneName() == home && gm && gm->sceneMgr && Settled(now, kScreenSeconds)) {
                Picture("home");
                then_ = [this, gm, now] {
                    gm->sceneMgr->LoadSceneAstrivex();
                    Enter(Stage::PlanetSelect, now);
                };
            }
            return true;
        case Stage::PlanetSelect: {
            PlanetMgr* mgr = PlanetMgr::instance.Get();
            auto* screen = gm && gm->uiMgr ? dynamic_cast<UIChoosePlanet*>(gm->uiMgr->uiChoosePlanet.Get()) : nullptr;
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
                UnlockWeapons();
                Picture("planet-gameplay");
                mode_ = "planet";
                row_ = 0;
                step_ = Step::Reset;
                Enter(Stage::Weapons, now);
            }
            return true;
        case Stage::CityHome:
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
                UnlockWeapons();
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

std::string GalleryDriver::WhyUnavailable(const GalleryMoment& m) const {
    const bool can = std::string_view(m.mode) == "planet"
                         ? PlanetMgr::instance.Get() && PlanetMgr::instance->CanLaunch(static_cast<WeaponType>(m.button + 1))
                         : UrbivexMgr::CanLaunch(static_cast<WeaponUrbivex>(m.button + 1));
    return can ? "" : "its templates are not in this build";
}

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
    if (row_ >= moments.size()) {
        if (mode_ == "planet") {
            GameMgr* gm = GameMgr::instance.Get();
            if (!gm || !gm->sceneMgr) return Fail("the planet mode has no game root");
            gm->sceneMgr->LoadSceneHome();
            // The city's half starts from its own seed, whatever the planet's weapons drew.
            engine::Random::InitState(kCitySeed);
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
                if (std::find(result_.missing.begin(), result_.missing.end(), line) == result_.missing.end())
                    result_.missing.push_back(line);
                ++row_;
                step_ = Step::Reset;
                return true;
            }
            engine::Random::InitState(m.seed);
            if (!Choose(m) || !TapPoint(m, pointer_)) {
                result_.failed.push_back(fmt::format("{} {}: its button did not choose it", m.mode, m.name));
                ++row_;
                step_ = Step::Reset;
                return true;
            }
            if (!untouched_) in.Press(pointer_);
            tap_ = pointer_;
            held_ = !untouched_;
            step_ = Step::Tapped;
            since_ = now;
            return true;
        }
        case Step::Tapped: {
            const bool sweeps = m.sweepX != 0 || m.sweepY != 0;
            if (held_ && !sweeps) {
                in.Release(pointer_);
                held_ = false;
            } else if (held_) {
                engine::Vector2 centre;
                float radius = 0;
                if (PlanetMgr::instance.Get() && PlanetStress::PlanetOnScreen(*PlanetMgr::instance, centre, radius)) {
                    const float f = static_cast<float>(std::min(1.0, (now - since_) / m.seconds));
                    pointer_ = centre + (engine::Vector2(m.tapX, m.tapY) + engine::Vector2(m.sweepX, m.sweepY) * f) * radius;
                    in.Move(pointer_);
                }
            }
            if (now - since_ + 1e-6 >= m.seconds) {
                Picture(std::string(m.mode) + "-" + m.name, true);
                step_ = Step::Picture;
            }
            return true;
        }
        case Step::Picture:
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
    const std::string name = std::exchange(picture_, {});
    world.Service<engine::Renderer>().RenderFrame();
    const fs::path path = folder_ / PictureName(name, w_, h_);
    if (!window.SaveScreenshot(path.string())) {
        result_.failed.push_back(fmt::format("{}: '{}' cannot be written", name, path.string()));
        return;
    }
    if (pictureOfWeapon_) {
        ++result_.drawn;
        result_.weapons.push_back({path.filename().string(), tap_.x, tap_.y});
    }
    engine::Log::Info("gallery: {}", path.string());
}

std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

bool WriteIndex(const fs::path& folder, const std::vector<std::pair<int, int>>& sizes, const GalleryResult& result) {
    std::ofstream out(folder / "index.html");
    out << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Ruinbox gallery</title>\n"
           "<style>body{background:#15161c;color:#e8e6e0;font-family:sans-serif;margin:24px}"
           "h2{margin-top:40px}figure{display:inline-block;vertical-align:top;margin:0 16px 24px 0}"
           "figure img{height:420px;display:block;border:1px solid #333}"
           "figcaption{margin-top:6px;font-size:14px}.missing{color:#e0a050}</style></head><body>\n"
           "<h1>Ruinbox: every weapon at work</h1>\n";
    auto row = [&](const std::string& title, const std::string& name, const std::string& caption) {
        out << "<h2>" << Escape(title) << "</h2>\n<p>" << Escape(caption) << "</p>\n";
        for (const auto& [w, h] : sizes)
            out << "<figure><img src=\"" << Escape(PictureName(name, w, h)) << "\" alt=\"" << Escape(title) << " at " << w
                << "x" << h << "\"><figcaption>" << w << " x " << h << "</figcaption></figure>\n";
    };
    row("Home screen", "home", "The first screen.");
    row("Planet select screen", "planet-select", "Choosing the planet.");
    row("Planet gameplay screen", "planet-gameplay", "The planet before any weapon struck.");
    row("City select screen", "city-select", "Choosing the city.");
    row("City gameplay screen", "city-gameplay", "The city before any weapon struck.");
    for (const GalleryMoment& m : GalleryMoments()) {
        const std::string name = std::string(m.mode) + "-" + m.name;
        const std::string title = fmt::format("{} weapon: {}", m.mode, m.name);
        const auto missing = std::find_if(result.missing.begin(), result.missing.end(), [&](const std::string& s) {
            return s.rfind(fmt::format("{} {}:", m.mode, m.name), 0) == 0;
        });
        if (missing != result.missing.end()) {
            out << "<h2>" << Escape(title) << "</h2>\n<p class=\"missing\">Not drawn: " << Escape(*missing)
                << ". Its moment is " << Escape(m.moment) << ".</p>\n";
            continue;
        }
        row(title, name, fmt::format("{} ({:.2f} s after the tap, seed {})", m.moment, m.seconds, m.seed));
    }
    out << "</body></html>\n";
    return static_cast<bool>(out);
}

}  // namespace

GalleryResult DrawGallery(const AppOptions& options, const std::vector<std::pair<int, int>>& sizes, bool untouched) {
    GalleryResult result;
    const fs::path folder = options.gallery;
    for (const auto& [w, h] : sizes) {
        AppOptions o = options;
        o.offscreen = true;
        o.width = w, o.height = h, o.sizeGiven = true;
        o.seed = kStartSeed;
        o.gallery.clear();
        o.script.clear();
        o.record.clear();
        GalleryDriver driver(folder, w, h, untouched, result);
        RunHooks hooks;
        bool started = false;
        hooks.beforeFrame = [&](engine::World& world) {
            if (!started) {
                // Only the pictures are drawn; the frames between are stepped alone.
                world.Service<engine::Renderer>().drawEachFrame = false;
                started = true;
            }
            return driver.BeforeFrame(world);
        };
        hooks.afterFrame = [&](engine::World& world, engine::Window& window) { driver.AfterFrame(world, window); };
        const int code = Run(o, hooks);
        if (code != 0 || driver.failed())
            result.failed.push_back(fmt::format("{}x{}: {}", w, h, driver.failed() ? driver.error() : "the run failed"));
    }
    WriteIndex(folder, sizes, result);
    return result;
}

int RunGallery(const AppOptions& options) {
    std::error_code ec;
    const fs::path folder = options.gallery;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        engine::Log::Error("--gallery '{}' is not a folder and cannot be made one", folder.string());
        return 2;
    }
    std::vector<std::pair<int, int>> sizes = {{1080, 2340}, {1280, 720}};
    if (options.sizeGiven) sizes = {{options.width, options.height}};
    const GalleryResult result = DrawGallery(options, sizes);
    for (const std::string& m : result.missing) engine::Log::Warn("gallery: no picture of the {}", m);
    for (const std::string& f : result.failed) engine::Log::Error("gallery: {}", f);
    engine::Log::Info("gallery: {} weapon pictures, {} weapons not in this build, {} failures; index at {}", result.drawn,
                      result.missing.size(), result.failed.size(), (folder / "index.html").string());
    return result.failed.empty() ? 0 : 1;
}

}  // namespace ruinbox
