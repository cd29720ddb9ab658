// Writes down a session as it is played, as a script InputScript plays back to the same end
// state: the seed and screen size it started with, then each frame's pointer input (press,
// drag, release, with the finger count and whether it is a touch), the keys handed to the
// game and screen resizes, with waits in between that count the frames exactly. The game must
// step a fixed frame time for the replay to match (the runner does in a window).
//
// The whole session is kept in memory from its start, so a recording begun later still
// replays from the start. A file being recorded is valid JSON after every step: each new step
// is written, with the closing bracket, in one write at the end of the list, so a killed game
// leaves a script that plays up to its last input.
//
//   SessionRecorder recorder(seed, Screen::width(), Screen::height());
//   recorder.Record(path, error);                      // or RecordFresh(folder, ...) for F9
//   loop { window.PollEvents(world.input); recorder.Observe(world); world.Step(dt); }
//   recorder.Stop(world);                               // a final wait to this frame
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

class World;

class SessionRecorder {
public:
    SessionRecorder(uint64_t seed, int width, int height);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // A key the game was handed this frame, before the frame's Observe.
    void Key(const std::string& name);
    // Once per frame, with the input the frame is about to run on, before World::Step.
    void Observe(const World& world);

    // Starts writing the session into `path`, which must not exist yet. False with `error`.
    bool Record(const std::filesystem::path& path, std::string& error);
    // The same into a new file in `folder` (made when missing); its path, or empty.
    std::filesystem::path RecordFresh(const std::filesystem::path& folder, std::string& error);
    // Ends the file with a wait up to this frame, so its replay stops where the session is.
    void Stop(const World& world);

    bool recording() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }
    // The session so far as a script (without the wait up to now).
    std::string Text() const;

private:
    void Add(std::string step);
    void WaitUntilNow(double now);
    bool StartFile(int fd, const std::filesystem::path& path, std::string& error);

    std::vector<std::string> steps_;
    std::vector<std::string> keys_;  // this frame's keys, not yet written
    Input replay_;                   // the input the replay will have fed so far
    int width_ = 0, height_ = 0;
    long cursor_ = 0;                // the frame at which the replay reaches the next step
    double cursorTime_ = 0;          // the real time at the start of that frame
    int fd_ = -1;
    long long end_ = 0;              // where the file's closing bracket starts
    std::filesystem::path path_;
};

}  // namespace engine
