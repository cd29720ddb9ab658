// The engine's log. Everything goes to one spdlog logger; tests can capture lines.
//   engine::Log::Info("loaded {} templates", n);
//   engine::Log::WarnOnce("missing:" + path, "no resource '{}'", path);   // once per key
#pragma once

#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error, Off };

class Log {
public:
    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warn(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
    // Logs a warning the first time `key` is seen in this run, then stays quiet about it.
    template <class... A>
    static void WarnOnce(const std::string& key, fmt::format_string<A...> f, A&&... a) {
        if (FirstTime(key)) Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
    }
    // The same for errors: content the game cannot work without, reported once per key.
    template <class... A>
    static void ErrorOnce(const std::string& key, fmt::format_string<A...> f, A&&... a) {
        if (FirstTime(key)) Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }

    static void Write(LogLevel level, std::string_view message);
    static void SetConsoleLevel(LogLevel level);

    // Every line written while a capture is installed also goes to it (tests).
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void SetCapture(Sink sink);

private:
    static bool FirstTime(const std::string& key);
};

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;

private:
    std::vector<std::string> lines_;
};

}  // namespace engine
