// Callbacks for the main thread: posted from worker threads (HTTP results, jobs) or due
// after a delay of real time. Drained once a frame, before physics and Update, so a
// callback never runs concurrently with frame code.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Callback = std::function<void()>;

    // Thread-safe.
    void Post(Callback callback);
    // Runs `callback` on the main thread once `seconds` of real time have passed, whatever
    // the time scale. Thread-safe.
    void PostDelayed(double seconds, Callback callback);

    // Main thread: runs everything posted and every timer due at real time `now`.
    void Drain(double now);
    size_t PendingTimers() const;

private:
    struct Timer {
        double due;        // real time at which it fires
        uint64_t order;    // posting order breaks ties
        Callback callback;
    };
    mutable std::mutex mutex_;
    std::vector<Callback> posted_;
    std::vector<Timer> timers_;
    std::vector<Callback> running_;
    double lastNow_ = 0;
    uint64_t order_ = 0;
};

}  // namespace engine
