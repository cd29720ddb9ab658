// Keeps the world's running routines and resumes those whose wait is over, once a frame.
// Components reach it through StartRoutine / StopRoutine; nothing else should need it.
#pragma once

#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first suspension; an empty handle if it already finished.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    // Resumes every routine (started before this call) whose wait is over.
    void ResumeDue();
    size_t Count() const { return live_; }

    // Used by the awaitables.
    const Time& time() const { return time_; }

private:
    struct Entry {
        uint64_t id;
        Routine::Handle root;
        Component* owner;
        bool running = false;
        bool dead = false;
    };
    bool Ready(const Routine::promise_type& p) const;
    void Run(size_t index);
    void Finish(Entry& e);
    void Compact();
    void CompactIfWorthIt();

    const Time& time_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    size_t live_ = 0;
    size_t deadCount_ = 0;   // finished entries not yet swept out
    int runningDepth_ = 0;   // routines running right now (nested starts)
    bool resuming_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
