// Plays a user's session from a JSON list of steps, one frame at a time, by feeding
// world.input before each World::Step. Scenario tests and `ruinbox --script` drive the game
// this way:
//
//   [ {"wait": 1.5}, {"click": "bt_astrivex"}, {"click": "containWeapons/3"},
//     {"tap": [540, 1100]}, {"press": [100, 900]}, {"drag": [600, 900]}, {"release": [600, 900]},
//     {"screenshot": "planet.png"}, {"report": "run.json"} ]
//
// Positions are pixels with the origin at the bottom-left, like Input. A click names a
// control by name or by path: names from a canvas (or from any object on one) joined by '/',
// a number standing for a child index; it scrolls every scroll view the control sits in so
// the control shows, then presses at its centre on one frame and releases on the next; a
// click that something else on screen would take (a loading cover, an ad) fails, naming what
// covers the control. Waits count real time, so they pass while the game is paused.
// Screenshot and report steps call the host's callbacks.
//
// A recorded session (SessionRecorder) adds the steps that make it replay exactly: its
// {"seed": N} and {"size": [w, h]} come first and are read by the runner before the game
// starts (seed() and size()); a later size step resizes the screen through the host, {"key":
// "Escape"} hands a key to the host, {"device": "touch"} or "mouse" says where the pointer
// comes from, and {"fingers": 2} how many fingers are down. These take no frame of their own. A step that cannot be done stops
// the run with an error naming the step's index and JSON.
//
//   std::string error;
//   auto script = InputScript::Load("session.json", error);   // null: error names the file and step
//   script->host.screenshot = [&](const std::string& f, std::string& err) { return SavePng(f, err); };
//   if (!script->Run(world, 1 / 60.0f)) { Log::Error("{}", script->error()); return 1; }
#pragma once

#include <filesystem>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class World;

class InputScript {
public:
    struct Host {
        // Each returns false with `error` set when it could not do its job.
        std::function<bool(const std::string& file, std::string& error)> screenshot;
        std::function<bool(const std::string& file, std::string& error)> report;
        std::function<bool(int width, int height, std::string& error)> resize;
        std::function<bool(const std::string& key, std::string& error)> key;
    };

    static std::unique_ptr<InputScript> Parse(std::string_view text, const std::string& source, std::string& error);
    static std::unique_ptr<InputScript> Load(const std::filesystem::path& file, std::string& error);

    Host host;

    // Sets world.input for the coming frame. False once the script is over: finished, or
    // failed (error() says which step and why).
    bool BeforeFrame(World& world);
    // Steps `world` at `dt` until the script is over; false when a step failed or the script
    // was still running after `maxFrames`.
    bool Run(World& world, float dt, int maxFrames = 10'000'000);

    // Ends a script that has steps left with an error naming the first one not done, so a
    // run stopped early never passes for a finished one; does nothing once it is over.
    void CutShort(const std::string& why);

    bool finished() const { return finished_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    size_t stepCount() const { return steps_.size(); }
    size_t currentStep() const { return index_; }
    // The seed and screen size a recording starts with (its steps before any input), if given.
    const std::optional<uint64_t>& seed() const { return seed_; }
    const std::optional<std::pair<int, int>>& size() const { return size_; }

    // The active object a click path names, searching the topmost canvas first; null if none.
    static GameObject* FindControl(World& world, std::string_view path);

private:
    enum class Kind { Wait, Click, Press, Drag, Release, Tap, Screenshot, Report, Seed, Size, Key, Device, Fingers };
    struct Step {
        Kind kind = Kind::Wait;
        std::string label;  // how messages name the step
        double seconds = 0;
        std::string text;
        Vector2 point{0, 0};
        int number = 0;
    };
    bool Fail(const std::string& why);
    void Next();

    std::string source_;
    std::vector<Step> steps_;
    size_t index_ = 0;
    int phase_ = 0;
    double waitUntil_ = 0;
    Vector2 clickAt_{0, 0};
    bool finished_ = false;
    std::string error_;
    std::optional<uint64_t> seed_;
    std::optional<std::pair<int, int>> size_;
};

}  // namespace engine
