/*
 * Sends each message through one shared state: a coloured stderr logger, an optional capture sink
 * and the set of keys already reported. The state is built on first use, and its mutex keeps a
 * console line and its capture together when several threads write.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <unordered_set>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    Log::Sink capture;
    std::unordered_set<std::string> seen;
    LogState() {
        logger = spdlog::stderr_color_mt("ruinbox");
        logger->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        logger->set_level(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.logger->log(ToSpd(level), "{}", message);
    // The sink also gets lines the console level filters out. It runs with the mutex held, which
    // is not recursive, so a sink must not log or change the capture itself.
    if (s.capture) s.capture(level, message);
}

void Log::SetConsoleLevel(LogLevel level) { State().logger->set_level(ToSpd(level)); }

void Log::SetCapture(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.capture = std::move(sink);
}

bool Log::FirstTime(const std::string& key) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // WarnOnce and ErrorOnce share this set, so a key used by one also silences the other.
    return s.seen.insert(key).second;
}

LogCapture::LogCapture() {
    // There is one capture slot: a second LogCapture takes over from the first, and destroying
    // either leaves none installed.
    Log::SetCapture([this](LogLevel, std::string_view m) { lines_.emplace_back(m); });
}
LogCapture::~LogCapture() { Log::SetCapture(nullptr); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
