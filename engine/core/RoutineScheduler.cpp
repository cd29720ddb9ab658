/*
 * Owns the root frames of started routines and steps them by index through one entry list. Start
 * runs a routine at once, and ResumeDue later runs those whose recorded wait has passed. Stopping
 * marks an entry dead, its frame is destroyed once it is not running, and the entry is swept out
 * later. Entries must keep their index while a routine runs, so sweeping is held back until then.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_)
        if (e.root) e.root.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto& p = h.promise();
    p.root = &p;
    p.leaf = h;
    p.scheduler = this;
    const uint64_t id = nextId_++;
    // The entry is listed before the first run, so the routine can already be stopped, or start
    // others, from inside its own body.
    entries_.push_back(Entry{id, h, owner});
    ++live_;
    if (owner) ++owner->routineCount_;
    const size_t index = entries_.size() - 1;
    Run(index);
    return entries_[index].dead ? RoutineHandle{} : RoutineHandle{id};
}

bool RoutineScheduler::Ready(const Routine::promise_type& p) const {
    switch (p.wait) {
        case WaitKind::None: return true;
        // Strictly greater, so a routine that waits in frame 7 resumes in frame 8 at the earliest,
        // even if checked again in frame 7.
        case WaitKind::NextFrame: return time_.frameCount > p.frame;
        case WaitKind::Seconds: return time_.time >= p.until;
        case WaitKind::SecondsRealtime: return time_.unscaledTime >= p.until;
        case WaitKind::Until: return !p.predicate || p.predicate();
    }
    return true;
}

void RoutineScheduler::Run(size_t index) {
    Routine::Handle root = entries_[index].root;
    auto& p = root.promise();
    // Cleared before resuming, because the routine records its next wait on this same promise
    // while it runs.
    p.wait = WaitKind::None;
    entries_[index].running = true;
    ++runningDepth_;
    p.leaf.resume();
    --runningDepth_;
    // The routine may have started others: entries_ can have moved.
    Entry& e = entries_[index];
    // Must come before Finish, which leaves the frame alone while running is set.
    e.running = false;
    if (p.done || e.dead) {
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& ex) {
                Log::Error("routine of '{}' stopped by an error: {}",
                           e.owner && e.owner->gameObject() ? e.owner->gameObject()->name : "?", ex.what());
            } catch (...) {
                Log::Error("routine stopped by an unknown error");
            }
        }
        Finish(e);
    }
}

void RoutineScheduler::Finish(Entry& e) {
    if (!e.dead) {
        e.dead = true;
    }
    // A routine that stops itself gets here twice: from Stop while running, which destroys
    // nothing, then from Run after it suspends. Clearing root makes the counters change only once.
    if (e.root && !e.running) {
        e.root.destroy();
        e.root = {};
        --live_;
        ++deadCount_;
        if (e.owner) --e.owner->routineCount_;
        needsCompact_ = true;
    }
}

void RoutineScheduler::CompactIfWorthIt() {
    // Stopping is a scan, so many stopped entries make every stop slower: sweep them
    // out when they dominate, but never while a routine runs (it holds its index).
    if (runningDepth_ == 0 && !resuming_ && deadCount_ > 32 && deadCount_ * 2 > entries_.size()) Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == handle.id && !entries_[i].dead) {
            entries_[i].dead = true;
            Finish(entries_[i]);  // a routine stopping itself is destroyed after it suspends
            CompactIfWorthIt();
            return;
        }
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    // The owner's own count spares the scan when it has no routines; owner must not be null.
    if (owner->routineCount_ == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].owner == owner && !entries_[i].dead) {
            entries_[i].dead = true;
            Finish(entries_[i]);
        }
    }
    CompactIfWorthIt();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (const Entry& e : entries_)
        if (e.id == handle.id) return !e.dead;
    return false;
}

void RoutineScheduler::ResumeDue() {
    // Wait predicates are called between runs, when runningDepth_ may be 0; this flag keeps a Stop
    // made there from shifting entries under the loop.
    resuming_ = true;
    // The count is fixed up front, so routines started during this pass are not resumed again
    // until the next call.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || !e.root) continue;
        if (!Ready(e.root.promise())) continue;
        Run(i);
    }
    resuming_ = false;
    if (needsCompact_) Compact();
}

void RoutineScheduler::Compact() {
    // Only entries that are dead and already destroyed go; a running one is never here.
    std::erase_if(entries_, [](const Entry& e) { return e.dead && !e.root; });
    needsCompact_ = false;
    deadCount_ = 0;
}

}  // namespace engine
