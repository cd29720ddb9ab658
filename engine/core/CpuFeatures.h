// What the processor running us can do, asked once: hot loops with an AVX2 version
// (gnu::target("avx2")) pick it or their plain version with this. Tests switch the AVX2
// versions off (AllowAvx2(false)) to run the plain ones on a processor that has AVX2.
#pragma once

#include <atomic>

namespace engine {

inline std::atomic<bool>& Avx2Allowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

inline void AllowAvx2(bool allowed) { Avx2Allowed().store(allowed, std::memory_order_relaxed); }

inline bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has && Avx2Allowed().load(std::memory_order_relaxed);
}

}  // namespace engine
