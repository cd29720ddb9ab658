// A session played in a window with --record replays with --script to the same end: the
// same report apart from frame times and the same final picture; and a recording cut off by
// a kill still replays up to its last input. The player's hand is SDL events pushed into the
// window's own event queue, read by the window as a mouse or a finger would be. The runs draw
// only their last frame (the world steps the same either way), to keep the tests quick.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/PlanetStress.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 270, kHeight = 480;
constexpr double kSessionSeconds = 7.4;

// Window coordinates (top-left origin) of a pixel point (bottom-left origin).
int WinX(float x) { return static_cast<int>(x); }
int WinY(float y) { return engine::Screen::height() - static_cast<int>(y); }

void PushMouse(Uint32 type, engine::Vector2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = WinX(p.x), e.motion.y = WinY(p.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = WinX(p.x), e.button.y = WinY(p.y);
    }
    SDL_PushEvent(&e);
}

void PushFinger(Uint32 type, engine::Vector2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = p.x / static_cast<float>(engine::Screen::width());
    e.tfinger.y = 1.0f - p.y / static_cast<float>(engine::Screen::height());
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

engine::Vector2 ControlCentre(engine::World& world, const char* path) {
    engine::GameObject* control = engine::InputScript::FindControl(world, path);
    if (!control) return {-1, -1};
    world.Service<engine::UISystem>().Layout();
    return control->GetComponent<engine::RectTransform>()->pixelRect().center();
}

engine::Vector2 OnPlanet(float dx, float dy) {
    engine::Vector2 centre{kWidth / 2.0f, kHeight / 2.0f};
    float radius = kHeight * 0.2f;
    if (PlanetMgr* mgr = PlanetMgr::instance.Get()) PlanetStress::PlanetOnScreen(*mgr, centre, radius);
    return centre + engine::Vector2(dx, dy) * radius;
}

// A short session: into the planet mode, a meteorite tapped with the mouse, one with a
// finger, a laser drawn across the planet, and Esc. `afterInput`, when given, runs on the
// frame after the given input's frame (the kill).
struct Hand {
    struct Move {
        double at;  // real seconds since start
        std::function<void(engine::World&)> push;
    };
    std::vector<Move> moves;
    size_t next = 0;
    engine::Vector2 held{0, 0};

    Hand() {
        auto click = [this](double at, const char* control) {
            moves.push_back({at, [this, control](engine::World& w) { PushMouse(SDL_MOUSEBUTTONDOWN, held = ControlCentre(w, control)); }});
            moves.push_back({at, [this](engine::World&) { PushMouse(SDL_MOUSEBUTTONUP, held); }});
        };
        click(1.5, "bt_astrivex");
        click(3.0, "bt_play");
        click(4.5, "containWeapons/3");
        moves.push_back({4.8, [this](engine::World&) { PushMouse(SDL_MOUSEBUTTONDOWN, held = OnPlanet(0.2f, 0.1f)); }});
        moves.push_back({4.8, [this](engine::World&) { PushMouse(SDL_MOUSEBUTTONUP, held); }});
        moves.push_back({5.4, [this](engine::World&) { PushFinger(SDL_FINGERDOWN, held = OnPlanet(-0.2f, -0.1f)); }});
        for (int i = 1; i <= 3; ++i)
            moves.push_back({5.4, [this, i](engine::World&) { PushFinger(SDL_FINGERMOTION, held = OnPlanet(-0.2f + 0.05f * i, -0.1f)); }});
        moves.push_back({5.4, [this](engine::World&) { PushFinger(SDL_FINGERUP, held); }});
        click(6.0, "containWeapons/0");
        moves.push_back({6.2, [this](engine::World&) { PushMouse(SDL_MOUSEBUTTONDOWN, held = OnPlanet(-0.4f, 0.0f)); }});
        for (int i = 1; i <= 10; ++i)
            moves.push_back({6.2, [this, i](engine::World&) { PushMouse(SDL_MOUSEMOTION, held = OnPlanet(-0.4f + 0.08f * i, 0.03f * i)); }});
        moves.push_back({6.2, [this](engine::World&) { PushMouse(SDL_MOUSEBUTTONUP, held); }});
        moves.push_back({6.9, [](engine::World&) { PushKey(SDLK_ESCAPE); }});
    }

    // One move a frame once it is due; the index of the move pushed, or -1.
    int Frame(engine::World& world) {
        if (next >= moves.size() || world.time.unscaledTime + 1e-9 < moves[next].at) return -1;
        moves[next].push(world);
        return static_cast<int>(next++);
    }
};

ruinbox::AppOptions SessionOptions(const fs::path& dir) {
    ruinbox::AppOptions o;
    o.offscreen = true;
    o.width = kWidth, o.height = kHeight, o.sizeGiven = true;
    o.seed = 11;
    o.dataDir = (dir / "live-data").string();
    o.record = (dir / "session.json").string();
    return o;
}

fs::path FreshFolder(const std::string& name) {
    const fs::path dir = fs::path(RUINBOX_TEST_OUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

nlohmann::json ReportWithoutFrameTimes(const fs::path& file) {
    std::ifstream in(file);
    nlohmann::json r = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (r.is_object()) r.erase("frameMs");
    return r;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Draws only the frames a run keeps, from its first frame on (what --draw-kept-only does).
void DrawOnlyKeptFrames(engine::World& world) { world.Service<engine::Renderer>().drawEachFrame = false; }

// Plays `script` headless with the real executable into its own data folder.
int Replay(const fs::path& dir, const fs::path& script, const std::string& name) {
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --data-dir " + (dir / (name + "-data")).string() +
                            " --script " + script.string() + " --report " + (dir / (name + ".json")).string() + " > " +
                            (dir / (name + ".log")).string() + " 2>&1";
    return std::system(cmd.c_str());
}

TEST(Recording, AWindowSessionReplaysToTheSameReportAndPicture) {
    const fs::path dir = FreshFolder("replay-session");
    ruinbox::AppOptions o = SessionOptions(dir);
    o.report = (dir / "live.json").string();
    o.screenshot = (dir / "live.png").string();
    Hand hand;
    ruinbox::RunHooks hooks;
    hooks.beforeFrame = [&](engine::World& world) {
        DrawOnlyKeptFrames(world);
        hand.Frame(world);
        return world.time.unscaledTime < kSessionSeconds;  // the player closes the window
    };
    ASSERT_EQ(ruinbox::Run(o, hooks), 0);
    ASSERT_EQ(hand.next, hand.moves.size()) << "the session must have played every move";

    const std::string recording = Bytes(dir / "session.json");
    const nlohmann::json steps = nlohmann::json::parse(recording, nullptr, false);
    ASSERT_TRUE(steps.is_array()) << recording;
    for (const char* kind : {"seed", "size", "press", "drag", "release", "device", "key", "wait"})
        EXPECT_NE(recording.find(std::string("\"") + kind + "\""), std::string::npos) << "no " << kind << " step in\n" << recording;

    const std::string replay = std::string(RUINBOX_EXE) + " --offscreen --draw-kept-only --data-dir " +
                               (dir / "replay-data").string() + " --script " + (dir / "session.json").string() +
                               " --report " + (dir / "replay.json").string() + " --screenshot " +
                               (dir / "replay.png").string() + " > " + (dir / "replay.log").string() + " 2>&1";
    ASSERT_EQ(std::system(replay.c_str()), 0) << Bytes(dir / "replay.log");
    const nlohmann::json live = ReportWithoutFrameTimes(dir / "live.json");
    ASSERT_TRUE(live.contains("planet")) << live.dump(2);
    EXPECT_GT(live["planet"].value("paintedTexels", 0), 0) << "the strikes must have left marks to compare";
    EXPECT_EQ(live.dump(2), ReportWithoutFrameTimes(dir / "replay.json").dump(2));
    EXPECT_TRUE(Bytes(dir / "live.png") == Bytes(dir / "replay.png")) << "the final pictures differ";
    // The executable without a window replays it to the same report too.
    ASSERT_EQ(Replay(dir, dir / "session.json", "headless"), 0) << Bytes(dir / "headless.log");
    EXPECT_EQ(live.dump(2), ReportWithoutFrameTimes(dir / "headless.json").dump(2));
}

// The game is killed on the frame after the finger tap's press was recorded; the file it
// leaves is a script whose replay ends in the state the game was in when it died.
TEST(Recording, ARecordingCutOffByAKillReplaysUpToItsLastInput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = FreshFolder("replay-kill");
    constexpr int kFingerDown = 8;  // the move that puts the finger down
    auto session = [&] {
        ruinbox::AppOptions o = SessionOptions(dir);
        Hand hand;
        int lastMove = -1;
        ruinbox::RunHooks hooks;
        hooks.beforeFrame = [&](engine::World& world) {
            DrawOnlyKeptFrames(world);
            if (lastMove == kFingerDown) {
                ruinbox::WriteReport((dir / "at-kill.json").string(), world, nullptr);
                raise(SIGKILL);
            }
            lastMove = hand.Frame(world);
            return true;
        };
        ruinbox::Run(o, hooks);
        std::exit(0);
    };
    EXPECT_EXIT(session(), testing::KilledBySignal(SIGKILL), "");

    const nlohmann::json steps = nlohmann::json::parse(Bytes(dir / "session.json"), nullptr, false);
    ASSERT_TRUE(steps.is_array()) << "a killed recording must still be a script:\n" << Bytes(dir / "session.json");
    ASSERT_TRUE(steps.back().contains("press")) << "it ends with the finger's press: " << steps.back().dump();
    ASSERT_EQ(Replay(dir, dir / "session.json", "replay"), 0) << Bytes(dir / "replay.log");
    const nlohmann::json atKill = ReportWithoutFrameTimes(dir / "at-kill.json");
    ASSERT_TRUE(atKill.contains("planet")) << atKill.dump(2);
    EXPECT_EQ(atKill.dump(2), ReportWithoutFrameTimes(dir / "replay.json").dump(2));
}

}  // namespace
