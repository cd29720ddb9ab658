#include "engine/core/MainThreadQueue.h"

#include <algorithm>

namespace engine {

void MainThreadQueue::Post(CallbackOwner owner, Callback callback) {
    if (!callback) return;
    std::lock_guard lock(mutex_);
    posted_.push_back(Owned{std::move(owner), std::move(callback)});
}

void MainThreadQueue::PostDelayed(CallbackOwner owner, double seconds, Callback callback) {
    if (!callback) return;
    std::lock_guard lock(mutex_);
    // Measured from the real time of the frame being run (or the last one drained).
    timers_.push_back(Timer{lastNow_ + std::max(0.0, seconds), order_++, Owned{std::move(owner), std::move(callback)}});
}

void MainThreadQueue::Drain(double now) {
    {
        std::lock_guard lock(mutex_);
        lastNow_ = now;
        running_.swap(posted_);
        // Due timers in order of due time, then of posting.
        std::vector<Timer> due;
        auto split = std::partition(timers_.begin(), timers_.end(), [now](const Timer& t) { return t.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(timers_.end()));
        timers_.erase(split, timers_.end());
        std::sort(due.begin(), due.end(),
                  [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        for (Timer& t : due) running_.push_back(std::move(t.work));
    }
    // Callbacks run without the lock: they may post more (those run next frame). The owner
    // is asked just before each one runs, since an earlier callback may have destroyed it.
    for (Owned& w : running_)
        if (w.owner.Alive()) w.callback();
    running_.clear();
}

size_t MainThreadQueue::PendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

}  // namespace engine
