// What the processor running us can do, asked once: hot loops with an AVX2 version
// (gnu::target("avx2")) pick it or their plain version with this.
#pragma once

namespace engine {

inline bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace engine
