/*
 * Draws repeatable pseudo-random numbers and shapes them into ranges, points and rotations. All
 * functions share one generator state, so a result depends on the seed and on every draw made
 * before it. The state has no lock, so calls must not overlap between threads.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64.
struct State {
    uint64_t s[4];
    State() { Seed(Random::kDefaultSeed); }
    void Seed(uint64_t seed) {
        for (uint64_t& v : s) {
            // Each word mixes a different value, so even seed 0 cannot give four zero words, a
            // state from which Next would return 0 forever.
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            v = z ^ (z >> 31);
        }
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

State& Gen() {
    static State state;
    return state;
}

// Uniform in [0, 1) with 24 bits, or [0, 1] when closed.
float Unit(bool closed) {
    const uint64_t bits = Gen().Next() >> 40;
    // A float holds integers up to 2^24 exactly, so the top draw, 16777215, gives exactly 1 when
    // closed and just under 1 when open.
    return closed ? static_cast<float>(bits) / static_cast<float>((1u << 24) - 1)
                  : static_cast<float>(bits) / static_cast<float>(1u << 24);
}

}  // namespace

void Random::InitState(uint64_t seed) { Gen().Seed(seed); }
uint64_t Random::Next() { return Gen().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift: unbiased enough for game use with 64-bit draws.
    const unsigned __int128 m = static_cast<unsigned __int128>(Gen().Next()) * span;
    // The high half of draw * span lies in 0..span-1: Range(5, 8) has span 3, and a draw of 2^63
    // gives 1, hence 6.
    return static_cast<int>(minInclusive + static_cast<int64_t>(m >> 64));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Unit(true);
}

float Random::value() { return Unit(true); }

Vector2 Random::insideUnitCircle() {
    // Points outside the circle are thrown away and redrawn, so the number of draws used varies
    // from call to call.
    for (;;) {
        const Vector2 p(Unit(false) * 2 - 1, Unit(false) * 2 - 1);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        const Vector3 p(Unit(false) * 2 - 1, Unit(false) * 2 - 1, Unit(false) * 2 - 1);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float l2 = glm::dot(p, p);
        // Points within 0.001 of the centre are redrawn, which keeps the division away from zero
        // length.
        if (l2 > 1e-6f) return p / std::sqrt(l2);
    }
}

Quaternion Random::rotation() {
    // Shoemake's uniform random rotation.
    const float u1 = Unit(false), u2 = Unit(false) * 6.2831853f, u3 = Unit(false) * 6.2831853f;
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::normalize(Quaternion(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace engine
