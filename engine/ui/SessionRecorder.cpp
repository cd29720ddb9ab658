#include "engine/ui/SessionRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/FreshFile.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

std::string Step(const char* action, const nlohmann::json& value) { return nlohmann::json{{action, value}}.dump(); }

// Pointer positions are floats; written as the double they convert to, they read back exactly.
nlohmann::json Point(Vector2 p) { return nlohmann::json::array({double(p.x), double(p.y)}); }

// One write of the whole text at `offset`: a kill leaves the file as it was or with the step.
bool WriteAt(int fd, const std::string& text, long long offset) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SessionRecorder::SessionRecorder(uint64_t seed, int width, int height) : width_(width), height_(height) {
    steps_.push_back(Step("seed", seed));
    steps_.push_back(Step("size", {width, height}));
}

SessionRecorder::~SessionRecorder() {
    if (fd_ >= 0) ::close(fd_);
}

void SessionRecorder::Key(const std::string& name) { keys_.push_back(name); }

void SessionRecorder::Observe(const World& world) {
    const long frame = world.time.frameCount;
    const double now = world.time.unscaledTime;
    if (frame == cursor_) cursorTime_ = now;
    const Input& in = world.input;

    std::vector<std::string> steps;
    if (Screen::width() != width_ || Screen::height() != height_) {
        width_ = Screen::width(), height_ = Screen::height();
        steps.push_back(Step("size", {width_, height_}));
    }
    for (const std::string& k : keys_) steps.push_back(Step("key", k));
    keys_.clear();
    if (in.isTouchDevice != replay_.isTouchDevice) {
        steps.push_back(Step("device", in.isTouchDevice ? "touch" : "mouse"));
        replay_.isTouchDevice = in.isTouchDevice;
    }
    // The frame's pointer step, as the replay's Input will apply it after the steps above.
    const char* action = in.pointerDown ? "press"
                         : in.pointerUp ? "release"
                         : in.pointerPosition != replay_.pointerPosition ? "drag"
                                                                          : nullptr;
    auto apply = [&](Input next) {
        if (in.pointerDown) next.Press(in.pointerPosition);
        else if (in.pointerUp) next.Release(in.pointerPosition);
        else if (action) next.Move(in.pointerPosition);
        return next;
    };
    Input next = apply(replay_);
    if (next.touchCount != in.touchCount) {
        // Press keeps a count above one and Release clears it, as the window does.
        steps.push_back(Step("fingers", in.touchCount));
        Input counted = replay_;
        counted.touchCount = in.touchCount;
        next = apply(counted);
    }
    if (action) steps.push_back(Step(action, Point(in.pointerPosition)));
    replay_ = next;
    replay_.BeginFrame();
    if (steps.empty()) return;

    WaitUntilNow(now);
    for (std::string& s : steps) Add(std::move(s));
    // A pointer step takes this frame; the others leave the replay on it.
    if (action) cursor_ = frame + 1;
}

void SessionRecorder::WaitUntilNow(double now) {
    if (now > cursorTime_) Add(Step("wait", now - cursorTime_));
    cursorTime_ = now;
}

void SessionRecorder::Add(std::string step) {
    if (fd_ >= 0) {
        if (!WriteAt(fd_, ",\n" + step + "\n]\n", end_)) {
            Log::Error("recording '{}' stopped: {}", path_.string(), std::strerror(errno));
            ::close(fd_);
            fd_ = -1;
        } else {
            end_ += static_cast<long long>(step.size()) + 2;
        }
    }
    steps_.push_back(std::move(step));
}

std::string SessionRecorder::Text() const {
    std::string text = "[\n";
    for (size_t i = 0; i < steps_.size(); ++i) text += (i ? ",\n" : "") + steps_[i];
    return text + "\n]\n";
}

bool SessionRecorder::StartFile(int fd, const std::filesystem::path& path, std::string& error) {
    const std::string text = Text();
    if (!WriteAt(fd, text, 0)) {
        error = fmt::format("'{}' cannot be written: {}", path.string(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    end_ = static_cast<long long>(text.size()) - 3;  // before "\n]\n"
    return true;
}

bool SessionRecorder::Record(const std::filesystem::path& path, std::string& error) {
    if (recording()) return error = fmt::format("already recording into '{}'", path_.string()), false;
    // Created here or not at all: an existing file, or a link in its place, is never written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno == EEXIST ? fmt::format("'{}' already exists; a recording never replaces a file", path.string())
                                : fmt::format("'{}' cannot be created: {}", path.string(), std::strerror(errno));
        return false;
    }
    return StartFile(fd, path, error);
}

std::filesystem::path SessionRecorder::RecordFresh(const std::filesystem::path& folder, std::string& error) {
    if (recording()) return error = fmt::format("already recording into '{}'", path_.string()), std::filesystem::path();
    FreshFile fresh = CreateFreshFile(folder, ".json", std::time(nullptr), &error);
    if (!fresh.file) return {};
    const int fd = ::dup(fileno(fresh.file));
    std::fclose(fresh.file);
    if (fd < 0 || !StartFile(fd, fresh.path, error)) return {};
    return fresh.path;
}

void SessionRecorder::Stop(const World& world) {
    if (!recording()) return;
    // The replay stops at this frame, before it is stepped, as the session does now.
    if (world.time.frameCount > cursor_) {
        WaitUntilNow(world.time.unscaledTime);
        cursor_ = world.time.frameCount;
    }
    ::close(fd_);
    fd_ = -1;
    Log::Info("recording saved to {}", path_.string());
}

}  // namespace engine
