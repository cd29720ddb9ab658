// Runs the game as the command line asks: builds the world, loads the first scene and
// steps frames until the window closes, the frame count is reached or a script ends.
#pragma once

#include <functional>
#include <string>

#include "app/AppOptions.h"

namespace engine {
class Window;
class World;
}

namespace ruinbox {

class FrameStats;

// What a caller adds to a run: a call before each frame's events are read (a test pushes
// window events as a player's hand would; false ends the run), and one after the frame was
// stepped, with the window (the gallery saves its pictures there).
struct RunHooks {
    std::function<bool(engine::World& world)> beforeFrame;
    std::function<void(engine::World& world, engine::Window& window)> afterFrame;
};

// Exit codes: 0 done, 1 runtime failure, 2 bad arguments or content.
int Run(const AppOptions& options, const RunHooks& hooks = {});

// The report `--report` writes: the world's state now, with the frame times of `stats` if any.
bool WriteReport(const std::string& path, engine::World& world, const FrameStats* stats);

}  // namespace ruinbox
