#include "engine/core/MainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace engine::MainThread {

namespace {
// Hash of the adopted thread's id; 0 while none was adopted.
std::atomic<size_t> adopted{0};

size_t Current() {
    const size_t h = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return h == 0 ? 1 : h;
}
}  // namespace

void Adopt() { adopted.store(Current(), std::memory_order_relaxed); }

bool IsCurrent() {
    const size_t main = adopted.load(std::memory_order_relaxed);
    return main == 0 || main == Current();
}

void Require(const char* call) {
    if (IsCurrent()) return;
    // No logger here: it may be the very thing that is not safe to touch from this thread.
    std::fprintf(stderr, "fatal: %s called off the main thread\n", call);
    std::abort();
}

}  // namespace engine::MainThread
