// Callbacks for the main thread: posted from worker threads (HTTP results, jobs) or due
// after a delay of real time. Drained once a frame, before physics and Update, so a
// callback never runs concurrently with frame code. Every callback names its owner
// (see CallbackOwner): one whose owner is gone by the time it is due is dropped unrun.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/CallbackOwner.h"

namespace engine {

class MainThreadQueue {
public:
    using Callback = std::function<void()>;

    // Runs `callback` on the main thread at the next drain, if `owner` is still alive then.
    // Thread-safe.
    void Post(CallbackOwner owner, Callback callback);
    // Runs `callback` on the main thread once `seconds` of real time have passed, whatever
    // the time scale, if `owner` is still alive then. Thread-safe.
    void PostDelayed(CallbackOwner owner, double seconds, Callback callback);

    // Main thread: runs everything posted and every timer due at real time `now`.
    void Drain(double now);
    size_t PendingTimers() const;

private:
    struct Owned {
        CallbackOwner owner;
        Callback callback;
    };
    struct Timer {
        double due;        // real time at which it fires
        uint64_t order;    // posting order breaks ties
        Owned work;
    };
    mutable std::mutex mutex_;
    std::vector<Owned> posted_;
    std::vector<Timer> timers_;
    std::vector<Owned> running_;
    double lastNow_ = 0;
    uint64_t order_ = 0;
};

}  // namespace engine
