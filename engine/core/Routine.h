// Timed routines: C++20 coroutines stepped by the world once per frame.
//
//   engine::Routine Blinker::ieBlink(float period) {
//       for (;;) {
//           Toggle();
//           co_await engine::WaitForSeconds{period};   // scaled game time
//       }
//   }
//   handle = StartRoutine(ieBlink(0.5f));   // runs up to the first co_await right here
//
// Awaitables: NextFrame, WaitForSeconds (scaled), WaitForSecondsRealtime, WaitUntil, and
// another Routine (the caller resumes when the inner one has finished). A routine belongs
// to its component's object and dies when that object is disabled or destroyed.
// Arguments are copied into the coroutine frame: pass values, never references.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class RoutineScheduler;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, Until };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // The outermost routine keeps the wait and the innermost frame to resume.
        promise_type* root = this;
        Handle leaf;
        Handle parent;
        WaitKind wait = WaitKind::None;
        double until = 0;
        int64_t frame = 0;
        std::function<bool()> predicate;
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr error;
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        // Frames come from per-size free lists: pooled objects start routines on every
        // spawn, and that must not touch the heap once the game has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // co_await on a Routine runs it to completion inside the caller.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Shared awaiting machinery: each awaitable only says what it waits for.
struct RoutineWait {
    static void Set(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred = {});
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { RoutineWait::Set(h, WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { RoutineWait::Set(h, WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { RoutineWait::Set(h, WaitKind::SecondsRealtime, seconds); }
    void await_resume() const noexcept {}
};

// Resumes once `predicate()` is true (checked once per frame).
// GCC 12 mishandles temporaries that need a destructor inside a co_await expression (they
// are destroyed twice), so the predicate must be trivially destructible: capture `this`,
// pointers and plain values. Shared state belongs in a member; or make the lambda a named
// local and pass std::ref(local).
template <class Predicate>
class WaitUntil {
public:
    static_assert(std::is_trivially_destructible_v<Predicate>,
                  "WaitUntil: capture only pointers and plain values, or pass std::ref(namedLambda)");
    explicit WaitUntil(Predicate predicate) : predicate_(predicate) {}
    bool await_ready() { return predicate_(); }
    void await_suspend(Routine::Handle h) { RoutineWait::Set(h, WaitKind::Until, 0, predicate_); }
    void await_resume() const noexcept {}

private:
    Predicate predicate_;
};

// What StartRoutine gives back: enough to stop the routine later; empty when nothing started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
