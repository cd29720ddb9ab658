/*
 * Supplies the coroutine side of routines: frame memory, nesting and waits. A chain of nested
 * routines shares the outermost promise, which records the innermost frame to resume and what it
 * waits for. Awaiting a child moves that leaf inward, and finishing the child moves it back out.
 * The scheduler therefore needs to look only at the root.
 */
#include "engine/core/Routine.h"

#include "engine/core/RoutineScheduler.h"

#include <new>
#include <vector>

namespace engine {

namespace {
// Free lists of coroutine frames by size class (64-byte steps up to 4 KiB). Frames are made
// and destroyed on the thread that runs routines, so the lists are per thread.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;
struct FrameLists {
    std::vector<void*> free[kFrameClasses];
    ~FrameLists() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
thread_local FrameLists frameLists;
// Rounds up to whole steps: 64 bytes is class 1, 65 to 128 bytes class 2. Classes from 64 up,
// meaning sizes above 4032, bypass the lists.
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (c >= kFrameClasses) return ::operator new(size);
    auto& list = frameLists.free[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // The whole class size is allocated, not just the request, because the block may later serve a
    // larger frame of the same class.
    return ::operator new(c * kFrameStep);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (c >= kFrameClasses) return ::operator delete(p);
    auto& list = frameLists.free[c];
    // Growing the list can throw, and this function is noexcept, so the block then goes back to
    // the heap.
    try {
        list.push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    p.done = true;
    if (p.parent) {
        // Back to the routine that awaited this one, within the same resume.
        p.root->leaf = p.parent;
        return p.parent;
    }
    // With no parent, control returns to whoever resumed the chain; the finished frame stays
    // suspended until its owner destroys it.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    promise_type& child = handle_.promise();
    promise_type* root = caller.promise().root;
    child.parent = caller;
    // Taking the caller's root, not the caller itself, keeps deeper levels pointing at the one
    // outermost promise.
    child.root = root;
    child.scheduler = root->scheduler;
    root->leaf = handle_;
    root->wait = WaitKind::None;
    return handle_;
}

void Routine::await_resume() {
    // A child's exception surfaces here in the parent, which may catch it or let it climb to the
    // next level.
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void RoutineWait::Set(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred) {
    Routine::promise_type* root = h.promise().root;
    root->wait = kind;
    const RoutineScheduler* s = root->scheduler;
    switch (kind) {
        // The deadline is absolute: waiting 0.5 s at time 10 stores 10.5.
        case WaitKind::Seconds: root->until = (s ? s->time().time : 0) + seconds; break;
        case WaitKind::SecondsRealtime: root->until = (s ? s->time().unscaledTime : 0) + seconds; break;
        case WaitKind::NextFrame: root->frame = s ? s->time().frameCount : 0; break;
        case WaitKind::Until: root->predicate = std::move(pred); break;
        case WaitKind::None: break;
    }
}

}  // namespace engine
