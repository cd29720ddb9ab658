// The held laser's burn depth on its own: where a carve may go along the beam as a beam
// stays on a spot, wanders within it, moves on to fresh ground, or comes back later.
#include <gtest/gtest.h>

#include <vector>

#include "game/planet/LaserBurnDepth.h"

using engine::Vector3;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kBite = 1.1f;

// A beam from the origin straight down +z; `at` is where it meets the body, `depth` along it.
struct Beam {
    Vector3 origin{0, 0, 0}, dir{0, 0, 1};
    Vector3 At(float depth, float sideways = 0) const { return {sideways, 0, depth}; }
};

// How far along the beam this frame's carve reaches.
float Reach(const Beam& b, const Vector3& centre) { return glm::dot(centre - b.origin, b.dir) + kBite; }

TEST(LaserBurn, FreshGroundTakesTheWholeBiteAndAStillBeamDeepensAtItsPace) {
    LaserBurnDepth burn;
    const Beam b;
    double now = 0;
    EXPECT_EQ(burn.Limit(b.origin, b.dir, b.At(30), kBite, kDt, now), b.At(30)) << "fresh ground: where the beam meets it";
    // The body's surface stays at the hole's floor, which the carve keeps reaching.
    float floor = 30 + kBite;
    for (int f = 1; f <= 120; ++f) {
        now += kDt;
        const Vector3 c = burn.Limit(b.origin, b.dir, b.At(floor), kBite, kDt, now);
        floor = Reach(b, c);
    }
    EXPECT_NEAR(floor, 30 + kBite + 2 * burn.pace, 0.05f) << "two seconds at the pace";
}

TEST(LaserBurn, SpotsFollowTheBeamsLine) {
    struct Case {
        const char* what;
        float sideways;  // where the second frame's hit lies off the first one's line
        float waited;    // seconds between the two frames
        bool sameSpot;
    };
    const Case cases[] = {{"a finger's tremble", 0.3f, kDt, true},
                          {"just inside the spot", 1.0f, kDt, true},
                          {"moved on to fresh ground", 1.5f, kDt, false},
                          {"back within the memory", 0.0f, 0.8f, true},
                          {"back after it was forgotten", 0.0f, 1.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaserBurnDepth burn;
        const Beam b;
        burn.Limit(b.origin, b.dir, b.At(30), kBite, kDt, 0);
        // The next hit lies deep in the hole: on the same spot the carve is held back to the
        // spot's reach; on fresh ground it takes the whole bite below the hit.
        const Vector3 at = b.At(35, c.sideways);
        const Vector3 centre = burn.Limit(b.origin, b.dir, at, kBite, kDt, c.waited);
        if (c.sameSpot)
            EXPECT_NEAR(Reach(b, centre), 30 + kBite + burn.pace * kDt, 1e-4f);
        else
            EXPECT_EQ(centre, at);
    }
}

TEST(LaserBurn, AStalledFrameDoesNotLetTheBurnJumpAheadAndAClearForgetsEverything) {
    LaserBurnDepth burn;
    const Beam b;
    burn.Limit(b.origin, b.dir, b.At(30), kBite, kDt, 0);
    const Vector3 c = burn.Limit(b.origin, b.dir, b.At(40), kBite, 0.5f, 0.5);
    EXPECT_LE(Reach(b, c), 30 + kBite + burn.pace * 0.1f + 1e-4f);
    burn.Clear();
    EXPECT_EQ(burn.Limit(b.origin, b.dir, b.At(40), kBite, kDt, 0.6), b.At(40)) << "after a reset all ground is fresh";
}

}  // namespace
