// The game's random source: one seedable generator (--seed) so runs can be replayed.
// Integer ranges exclude the upper bound; float ranges include it.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    // The seed a run starts from when none is given.
    static constexpr uint64_t kDefaultSeed = 0x5eed5eedULL;
    static void InitState(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);     // min when max <= min
    static float Range(float minInclusive, float maxInclusive);
    static float value();              // [0, 1]
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
    static uint64_t Next();            // raw 64 random bits
};

}  // namespace engine
