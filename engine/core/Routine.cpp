#include "engine/core/Routine.h"

#include "engine/core/RoutineScheduler.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    p.done = true;
    if (p.parent) {
        // Back to the routine that awaited this one, within the same resume.
        p.root->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    promise_type& child = handle_.promise();
    promise_type* root = caller.promise().root;
    child.parent = caller;
    child.root = root;
    child.scheduler = root->scheduler;
    root->leaf = handle_;
    root->wait = WaitKind::None;
    return handle_;
}

void Routine::await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void RoutineWait::Set(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred) {
    Routine::promise_type* root = h.promise().root;
    root->wait = kind;
    const RoutineScheduler* s = root->scheduler;
    switch (kind) {
        case WaitKind::Seconds: root->until = (s ? s->time().time : 0) + seconds; break;
        case WaitKind::SecondsRealtime: root->until = (s ? s->time().unscaledTime : 0) + seconds; break;
        case WaitKind::NextFrame: root->frame = s ? s->time().frameCount : 0; break;
        case WaitKind::Until: root->predicate = std::move(pred); break;
        case WaitKind::None: break;
    }
}

}  // namespace engine
