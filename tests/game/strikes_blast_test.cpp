// Planet blasts: the shockwave of the beam ships, the electric bomb and its detonation, and
// the nuclear-blast effect scripts, in the strike test world.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/planet/SurfacePainter.h"
#include "game/planet_strikes/ShockwaveEffect.h"
#include "game/shell/SimplePool.h"
#include "support/StrikeWorld.h"

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;
using strike_test::StrikeWorld;

namespace {

TEST_F(StrikeWorld, ShockwaveClearsAGrowingPatchForItsLifetime) {
    // Frames of 1/64 s add up exactly, so the radii are known to the float.
    constexpr float dt = 1.0f / 64;
    struct Case {
        bool clear;
    };
    const engine::Template* t = Load("Effects/EffectLaserDestroyShockWave");
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.clear ? "on the planet" : "on a shield");
        SurfaceDecalPainter* painter = planet->decalPainter;
        painter->radius = 0;
        painter->hardness = 1;
        GameObject* fx = SimplePool::Spawn(t, {0, 0, -5.1f}, identity);
        auto* wave = fx->GetComponent<Orbivex::ShockwaveEffect>();
        ASSERT_NE(wave, nullptr);
        wave->isClearSurface = c.clear;
        EXPECT_FLOAT_EQ(wave->time_temp, 0.0f);
        std::vector<float> radii;
        int frames = 0;
        while (fx->activeSelf() && frames < 1000) {
            world.Step(dt);
            ++frames;
            if (fx->activeSelf()) radii.push_back(painter->radius);
        }
        ASSERT_FALSE(fx->activeSelf());
        // Alive while time_temp <= timeClear: the frame that passes it gives the effect back.
        const int lifeFrames = static_cast<int>(wave->timeClear / dt);
        EXPECT_EQ(frames, lifeFrames + 1);
        ASSERT_EQ(static_cast<int>(radii.size()), lifeFrames);
        if (c.clear) {
            for (size_t i = 0; i < radii.size(); ++i)
                EXPECT_NEAR(radii[i], wave->maxRadiusClear * (i + 1) * dt / wave->timeClear, 1e-4f) << "frame " << i;
            EXPECT_FLOAT_EQ(painter->hardness, 0.6f);
        } else {
            for (float r : radii) EXPECT_EQ(r, 0.0f) << "a shockwave on a shield never touches the planet";
        }
    }
    // A reused shockwave starts its clock again.
    GameObject* again = SimplePool::Spawn(t, {0, 0, -5.1f}, identity);
    EXPECT_FLOAT_EQ(again->GetComponent<Orbivex::ShockwaveEffect>()->time_temp, 0.0f);
    EXPECT_TRUE(again->GetComponent<Orbivex::ShockwaveEffect>()->isClearSurface);
    EXPECT_EQ(SimplePool::FindPool(t)->nextId, 2) << "the first one came back";
}

}  // namespace
