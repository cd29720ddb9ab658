// Tweens in a tiny world stepped at a fixed 1/16 s: moves, rotations, values, loops,
// delays, speed-based timing, killing and completing, destroyed and inactive targets,
// time scale, shakes, and callbacks that start and kill tweens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 16;  // exact in binary, so frame sums land on whole times

// Gives each test a fresh world. Tweens advance only when the world is stepped, so a test sets up
// its tweens, calls Run and then looks at the result.
class TweenWorld : public ::testing::Test {
protected:
    void Run(float seconds) {
        // Rounds to the nearest whole frame, since truncation would drop a frame if the division
        // came out just under an integer. Run(0.5f) is 8 steps.
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // The object belongs to the world, so the returned reference is good until the object or the
    // world is destroyed.
    Transform& Make(const Vector3& position = Vector3(0)) {
        GameObject* go = world.CreateGameObject("target");
        go->transform().SetPosition(position);
        return go->transform();
    }

    World world;
    // Bound to a service obtained from world, so it must stay declared after it: members are
    // initialized in declaration order.
    TweenManager& tweens = world.Service<TweenManager>();
};

// Passing a tolerance of 0 demands exact equality, which the tests use where a tween must land
// precisely on its end value.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(TweenWorld, MoveFollowsItsEaseAndCompletesOnce) {
    Transform& tr = Make({1, 0, 0});
    int completed = 0;
    Tween t = tweens.Move(tr, {5, 0, 0}, 1).SetEase(Ease::InQuad).OnComplete([&] { ++completed; });
    EXPECT_TRUE(t.IsActive());
    Run(0.5f);
    // InQuad at half time is 0.25, so x is 1 + 4 * 0.25 = 2.
    ExpectNear(tr.position(), {1 + 4 * 0.25f, 0, 0});
    Run(0.5f);
    ExpectNear(tr.position(), {5, 0, 0}, 0);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    // Runs well past the end to show that the callback does not fire again.
    Run(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenWorld, DelayWaitsThenStartsFromWhereTheObjectIsThen) {
    Transform& tr = Make({0, 0, 0});
    // Half a frame more than eight frames: the frame that ends the delay plays its rest.
    tweens.Move(tr, {10, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f + kDt / 2);
    Run(0.25f);
    ExpectNear(tr.position(), {0, 0, 0}, 0);
    tr.SetPosition({2, 0, 0});  // moved by someone else during the delay
    Run(0.25f + kDt);
    // Nine frames make 0.5625 s and the delay is 0.53125 s, so 1/32 s has been played: 2 + 8 / 32
    // = 2.25. The distance is 8, not 10, because the start is read when the delay ends and not
    // when Move is called.
    ExpectNear(tr.position(), {2 + 8 * kDt / 2, 0, 0});
    Run(0.5f);
    ExpectNear(tr.position(), {2 + 8 * (0.5f + kDt / 2), 0, 0});
}

// With SetSpeedBased the number given as duration is a speed in units per second. The time is the
// distance divided by it, and the distance is not known until the start position is read.
TEST_F(TweenWorld, SpeedBasedDurationIsMeasuredWhenTheTweenStarts) {
    struct Case {
        const char* name;
        float delay;
        Vector3 movedTo;  // where the object is when the delay ends
        float expectedDuration;
    };
    // The goal is x = 10 at speed 4. From (6, 0, 0) there are 4 units left, so 1 s; from (10, 3,
    // 0) there are 3, so 0.75 s.
    const Case cases[] = {
        {"no delay", 0, {0, 0, 0}, 10.0f / 4},
        {"moved closer during the delay", 1, {6, 0, 0}, 4.0f / 4},
        {"moved sideways", 1, {10, 3, 0}, 3.0f / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& tr = Make({0, 0, 0});
        int completed = 0;
        Tween t = tweens.Move(tr, {10, 0, 0}, 4).SetSpeedBased().SetEase(Ease::Linear).SetDelay(c.delay)
                      .OnComplete([&] { ++completed; });
        EXPECT_EQ(t.Duration(), 0) << "unknown until it starts";
        tr.SetPosition(c.movedTo);
        // One frame beyond the delay makes sure the tween has started and its duration is fixed.
        Run(c.delay + kDt);
        EXPECT_NEAR(t.Duration(), c.expectedDuration, 1e-5);
        // One frame of the tween has already played, so this stops one frame short of the end. The
        // next two frames pass the end, which brackets the completion time.
        Run(c.expectedDuration - 2 * kDt);
        EXPECT_EQ(completed, 0);
        Run(2 * kDt);
        EXPECT_EQ(completed, 1);
        ExpectNear(tr.position(), {10, 0, 0}, 0);
    }
}

TEST_F(TweenWorld, ZeroDurationCompletesOnTheFirstFrame) {
    struct Case {
        const char* name;
        float duration;
        bool speedBased;
        int loops;
        LoopType type;
        float expected;
    };
    // In the second row the speed is 5 but the distance is 0, so the derived duration is 0 as
    // well. The yoyo's second loop returns it to 2, and three incremental loops of 6 each reach
    // 20.
    const Case cases[] = {
        {"instant", 0, false, 1, LoopType::Restart, 8},
        {"nothing to travel at a speed", 5, true, 1, LoopType::Restart, 8},  // from 8 to 8
        {"instant yoyo there and back", 0, false, 2, LoopType::Yoyo, 2},
        {"instant incremental loops", 0, false, 3, LoopType::Incremental, 2 + 3 * 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0;
        int completed = 0, updates = 0;
        const float from = c.speedBased ? 8 : 2;
        tweens.Value(from, 8.0f, c.duration, [&](float v) { value = v; })
            .SetSpeedBased(c.speedBased)
            .SetLoops(c.loops, c.type)
            .OnUpdate([&] { ++updates; })
            .OnComplete([&] { ++completed; });
        // Value returns before its setters are chained, so firing at creation would miss the loops
        // and callbacks set afterwards.
        EXPECT_EQ(completed, 0) << "nothing happens before the first frame";
        world.Step(kDt);
        EXPECT_EQ(completed, 1);
        // Several loops played within one frame still count as a single update.
        EXPECT_EQ(updates, 1);
        EXPECT_FLOAT_EQ(value, c.expected);
    }
}

// An endless tween whose loops take no time would never use up a frame if loops were played until
// time ran out. One loop per frame keeps the step finite, and Incremental makes the loop count
// visible in the value.
TEST_F(TweenWorld, EndlessZeroDurationLoopsOncePerFrame) {
    float value = 0;
    Tween t = tweens.Value(0.0f, 1.0f, 0, [&](float v) { value = v; }).SetLoops(-1, LoopType::Incremental);
    for (int i = 1; i <= 5; ++i) {
        world.Step(kDt);
        EXPECT_FLOAT_EQ(value, static_cast<float>(i));
    }
    EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenWorld, LoopTypesRestartReturnOrAddUp) {
    struct Case {
        LoopType type;
        int loops;
        float at;        // seconds into a 1 s linear tween from 1 to 3
        float expected;  // value then
    };
    // Restart at 3.0 ends on 3 and does not wrap back to 1. Yoyo at 1.25 is a quarter of the way
    // back, 3 - 0.5 = 2.5. Incremental at 2.5 has two full loops of 2 plus half of one, 1 + 4 + 1
    // = 6; at 10.5 it is 1 + 20 + 1 = 22.
    const Case cases[] = {
        {LoopType::Restart, 3, 1.25f, 1.5f},     {LoopType::Restart, 3, 3.0f, 3.0f},
        {LoopType::Yoyo, 3, 1.25f, 2.5f},        {LoopType::Yoyo, 3, 2.25f, 1.5f},
        {LoopType::Yoyo, 2, 2.0f, 1.0f},         {LoopType::Yoyo, 3, 3.0f, 3.0f},
        {LoopType::Incremental, 3, 1.25f, 3.5f}, {LoopType::Incremental, 3, 2.5f, 6.0f},
        {LoopType::Incremental, 3, 3.0f, 7.0f},  {LoopType::Incremental, -1, 10.5f, 22.0f},
        {LoopType::Yoyo, -1, 11.5f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " loops " << c.loops << " at " << c.at);
        // A world per row keeps the endless tweens of one row from running on into the next.
        World w;
        auto& tw = w.Service<TweenManager>();
        GameObject* go = w.CreateGameObject();
        go->transform().SetPosition({1, 0, 0});
        float value = 0;
        int completed = 0;
        tw.Value(1.0f, 3.0f, 1, [&](float v) { value = v; }).SetEase(Ease::Linear).SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completed; });
        // The same loops on a move, to cover transform tweens.
        tw.Move(go->transform(), {3, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        const int frames = static_cast<int>(std::lround(c.at / kDt));
        for (int i = 0; i < frames; ++i) w.Step(kDt);
        EXPECT_NEAR(value, c.expected, 1e-4);
        EXPECT_NEAR(go->transform().position().x, c.expected, 1e-4);
        // Loops last 1 s, so the loop count is also the finishing time in seconds. Endless tweens,
        // with a count of -1, must not complete.
        EXPECT_EQ(completed, c.loops > 0 && c.at >= c.loops ? 1 : 0);
    }
}

TEST_F(TweenWorld, KillLeavesTheValueAndCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        bool complete;
        int loops;
        LoopType type;
        float delay;
        float expectedX;  // after 0.5 s of a 1 s linear move from 0 to 4, then the kill
        int expectedCompletions;
    };
    // Completing goes to where the last loop would have ended, not to the end of the current one:
    // three incremental loops of 4 give 12, and two yoyo loops give 0. With a 5 s delay the tween
    // has not begun after 0.5 s, yet completing it still moves the object to 4 and calls back.
    const Case cases[] = {
        {"kill", false, 1, LoopType::Restart, 0, 2, 0},
        {"complete", true, 1, LoopType::Restart, 0, 4, 1},
        {"complete a yoyo with an even count ends where it began", true, 2, LoopType::Yoyo, 0, 0, 1},
        {"complete incremental loops adds every loop", true, 3, LoopType::Incremental, 0, 12, 1},
        {"complete during the delay", true, 1, LoopType::Restart, 5, 4, 1},
        {"kill during the delay", false, 1, LoopType::Restart, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& tr = Make({0, 0, 0});
        int completed = 0;
        Tween t = tweens.Move(tr, {4, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).SetDelay(c.delay)
                      .OnComplete([&] { ++completed; });
        Run(0.5f);
        // Kill returns how many tweens it ended. Exactly one is expected, since each row makes its
        // own object.
        EXPECT_EQ(tweens.Kill(&tr, c.complete), 1);
        EXPECT_FALSE(t.IsActive());
        EXPECT_NEAR(tr.position().x, c.expectedX, 1e-5);
        EXPECT_EQ(completed, c.expectedCompletions);
        Run(2);
        EXPECT_NEAR(tr.position().x, c.expectedX, 1e-5) << "a killed tween stays dead";
        EXPECT_EQ(completed, c.expectedCompletions);
        // The handle outlives its tween, so asking it to complete again must neither move the
        // object nor repeat the callback.
        t.Kill(true);
        EXPECT_EQ(completed, c.expectedCompletions) << "killing a dead handle does nothing";
    }
}

TEST_F(TweenWorld, KillByTargetTouchesOnlyThatTarget) {
    Transform& a = Make();
    Transform& b = Make();
    float field = 0;
    int other = 0;
    tweens.Move(a, {1, 0, 0}, 1);
    tweens.Scale(a, 2, 1);
    tweens.Move(b, {1, 0, 0}, 1);
    // Without SetTarget, a tween on a plain variable is found by that variable's address, as the
    // Kill(&field) below shows.
    tweens.To(&field, 1.0f, 1);
    // A Value tween only has a setter function, so a number is attached as its target to let it be
    // killed later.
    tweens.Value(0, 10, 1, [&](int v) { other = v; }).SetTarget(TweenTarget::Number(7));
    EXPECT_TRUE(tweens.IsTweening(a.gameObject()));
    EXPECT_EQ(tweens.Kill(a.gameObject()), 2) << "a Transform and its GameObject are one target";
    EXPECT_EQ(tweens.Kill(&field), 1);
    EXPECT_EQ(tweens.Kill(TweenTarget::Number(7)), 1);
    EXPECT_EQ(tweens.Kill(TweenTarget::Number(8)), 0);
    EXPECT_FALSE(tweens.IsTweening(&a));
    EXPECT_TRUE(tweens.IsTweening(&b));
    // Five tweens were made and 2 + 1 + 1 were killed, which leaves the move on b.
    EXPECT_EQ(tweens.activeCount(), 1);
    Run(1);
    ExpectNear(b.position(), {1, 0, 0});
    // The kills came before the first step, so a and field must still hold their starting values.
    ExpectNear(a.position(), {0, 0, 0});
    EXPECT_EQ(field, 0);
}

// Supplies a plain float inside a component, so a tween can write into memory that goes away with
// its owner.
class Holder : public Component {
public:
    float glow = 0;
};

TEST_F(TweenWorld, DestroyedTargetsLoseTheirTweensSilently) {
    Transform& tr = Make();
    GameObject* owner = world.CreateGameObject("owner");
    auto* holder = owner->AddComponent<Holder>();
    int callbacks = 0;
    tweens.Move(tr, {5, 0, 0}, 1).OnUpdate([&] { ++callbacks; }).OnComplete([&] { ++callbacks; });
    // The tween writes through a raw pointer into the component. Naming holder as the target ties
    // the tween to its lifetime, so no write follows once the component is destroyed.
    tweens.To(&holder->glow, 1.0f, 1).SetTarget(holder).OnComplete([&] { ++callbacks; });
    Run(0.25f);
    // The move's OnUpdate has fired during the first frames, so later silence is measured against
    // this count and not against zero.
    const int before = callbacks;
    EXPECT_EQ(tweens.activeCount(), 2);
    world.Destroy(tr.gameObject());
    // Destroys only the component while its owner stays alive, so the tween must follow the
    // component's own lifetime.
    world.Destroy(holder);
    Run(2);
    EXPECT_EQ(callbacks, before);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// Deactivating an object does not pause its tweens: the move still arrives and calls back on time.
TEST_F(TweenWorld, InactiveTargetsKeepTweening) {
    Transform& tr = Make();
    tr.gameObject()->SetActive(false);
    int completed = 0;
    tweens.LocalMove(tr, {0, 3, 0}, 1).OnComplete([&] { ++completed; });
    Run(1);
    ExpectNear(tr.localPosition(), {0, 3, 0});
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenWorld, TimeScaleZeroFreezesScaledTweensOnly) {
    float scaled = 0, unscaled = 0;
    int scaledUpdates = 0;
    tweens.Value(0.0f, 1.0f, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear).OnUpdate([&] { ++scaledUpdates; });
    // SetUpdate(true) puts this tween on unscaled time, so it goes on through the pause.
    tweens.Value(0.0f, 1.0f, 1, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(true);
    Run(0.25f);
    world.time.timeScale = 0;
    const int updatesBefore = scaledUpdates;
    Run(0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_EQ(scaledUpdates, updatesBefore) << "a paused tween does not call back";
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
    // At double speed 0.25 s of stepping adds 0.5 to the scaled value, from 0.25 to 0.75. The
    // unscaled one goes from 0.75 to 1.
    world.time.timeScale = 2;
    Run(0.25f);
    EXPECT_FLOAT_EQ(scaled, 0.75f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(TweenWorld, ValueTweensCallBackEveryFrameWithRisingValues) {
    std::vector<float> seen;
    int updates = 0;
    tweens.Value(0.0f, 10.0f, 1, [&](float v) { seen.push_back(v); }).SetEase(Ease::OutSine)
        .OnUpdate([&] { ++updates; });
    // Runs 24 frames for a tween of 16, so the count below also shows that the setter is silent
    // after completion.
    Run(1.5f);
    ASSERT_EQ(seen.size(), 16u) << "one value per frame until it completes";
    EXPECT_EQ(updates, 16);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sorting alone would allow repeats. adjacent_find looks for equal neighbours, and finding
    // none makes the rise strict.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "strictly rising";
    EXPECT_FLOAT_EQ(seen.back(), 10);

    // Starts outside the range 0..3, so a setter that was not called cannot pass for a result.
    int ivalue = -1;
    Color colour;
    Vector3 v3(0);
    tweens.Value(0, 3, 1, [&](int v) { ivalue = v; }).SetEase(Ease::Linear);
    tweens.To(&colour, Color(0, 0, 0, 0), 1).SetEase(Ease::Linear);
    // SetRelative treats the value as an offset from the start. From zero, half of (2, 4, 6) is
    // (1, 2, 3).
    tweens.To(&v3, Vector3(2, 4, 6), 1).SetEase(Ease::Linear).SetRelative();
    Run(0.5f);
    EXPECT_EQ(ivalue, 2) << "1.5 rounds to 2";
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    ExpectNear(v3, {1, 2, 3});
}

// Starting from no rotation, the two axis-add modes give the same result here. The next test tips
// the object first to tell them apart.
TEST_F(TweenWorld, RotationModes) {
    struct Case {
        const char* name;
        RotateMode mode;
        Vector3 euler;
        Vector3 probe;     // a local direction to follow
        Vector3 atHalf;    // where it points halfway
        Vector3 atEnd;
    };
    const float s = std::sqrt(0.5f);
    // The whole-turn row ends where it began, so only its halfway probe, facing backwards at 180
    // degrees, proves that it turned at all.
    const Case cases[] = {
        // 270 degrees of yaw is reached the short way, through -45.
        {"fast takes the shortest way", RotateMode::Fast, {0, 270, 0}, {0, 0, 1}, {-s, 0, s}, {-1, 0, 0}},
        {"beyond 360 makes a whole turn", RotateMode::FastBeyond360, {0, 360, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}},
        {"world axes add", RotateMode::WorldAxisAdd, {0, 180, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}},
        {"local axes add", RotateMode::LocalAxisAdd, {0, 180, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& tr = Make();
        tweens.Rotate(tr, c.euler, 1, c.mode).SetEase(Ease::Linear);
        Run(0.5f);
        // Compares a rotated direction and not the quaternions themselves, because q and -q stand
        // for the same rotation.
        ExpectNear(tr.rotation() * c.probe, c.atHalf, 1e-4f);
        Run(0.5f);
        ExpectNear(tr.rotation() * c.probe, c.atEnd, 1e-4f);
    }
}

TEST_F(TweenWorld, AxisAddModesTurnAboutWorldOrOwnAxes) {
    // Tipped 90 degrees about x: its forward points down and its own y axis along world +z.
    struct Case {
        RotateMode mode;
        Vector3 forwardAtEnd;
    };
    const Case cases[] = {
        {RotateMode::WorldAxisAdd, {0, -1, 0}},  // about world y: forward (down) stays down
        {RotateMode::LocalAxisAdd, {1, 0, 0}},   // about own y (world +z): down turns to +x
    };
    for (const auto& c : cases) {
        Transform& tr = Make();
        tr.SetRotation(math::Euler(90, 0, 0));
        // Checks the tipped starting pose first, so a wrong setup is not mistaken for a wrong
        // rotation mode.
        ExpectNear(tr.forward(), {0, -1, 0});
        tweens.LocalRotate(tr, {0, 90, 0}, 1, c.mode).SetEase(Ease::Linear);
        Run(1);
        ExpectNear(tr.forward(), c.forwardAtEnd, 1e-4f);
    }
}

TEST_F(TweenWorld, IncrementalSpinsKeepTurningAndQuaternionsRotate) {
    Transform& spin = Make();
    tweens.LocalRotate(spin, {0, 0, 90}, 1, RotateMode::LocalAxisAdd).SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    Transform& turn = Make();
    turn.SetRotation(math::Euler(0, 90, 0));
    // Relative to the 90 degree yaw it already has, this ends at 180 degrees, facing -z. It
    // finishes after 1 s and must hold that pose while the spin goes on.
    tweens.RotateQuaternion(turn, math::Euler(0, 90, 0), 1).SetRelative().SetEase(Ease::Linear);
    Run(2.5f);
    // 225 degrees about z: +x ends at (-s, -s, 0).
    const float s = std::sqrt(0.5f);
    ExpectNear(spin.rotation() * Vector3(1, 0, 0), {-s, -s, 0}, 1e-4f);
    ExpectNear(turn.forward(), {0, 0, -1}, 1e-4f);
}

TEST_F(TweenWorld, ShakeStaysWithinStrengthFadesAndComesBack) {
    // A fixed seed makes the shake repeatable. The checks on how far it moves early and late
    // depend on the random offsets drawn.
    Random::InitState(7);
    struct Case {
        Vector3 strength;
        bool fadeOut;
    };
    // The zero z strength in the second row also requires that an axis without strength stays
    // still.
    const Case cases[] = {{{1, 1, 1}, true}, {{2, 0.5f, 0}, true}, {{0.3f, 0.3f, 0.3f}, false}};
    for (const auto& c : cases) {
        Transform& tr = Make({3, 4, 5});
        const Vector3 start = tr.localPosition();
        Vector3 maxEarly(0), maxLate(0);
        int completed = 0;
        tweens.ShakePosition(tr, 2, c.strength, 20, 90, false, c.fadeOut).SetEase(Ease::Linear)
            .OnComplete([&] { ++completed; });
        // 32 frames cover the whole 2 s. Frames 0 to 7 are the first quarter and 24 to 31 the
        // last.
        for (int i = 0; i < 32; ++i) {
            world.Step(kDt);
            const Vector3 off = glm::abs(tr.localPosition() - start);
            for (int k = 0; k < 3; ++k) EXPECT_LE(off[k], c.strength[k] + 1e-5f) << "frame " << i << " axis " << k;
            if (i < 8) maxEarly = glm::max(maxEarly, off);
            if (i >= 24) maxLate = glm::max(maxLate, off);
        }
        EXPECT_EQ(completed, 1);
        // The final position must equal the start exactly, or repeated shakes would make an object
        // drift.
        ExpectNear(tr.localPosition(), start, 0);
        // The upper bound alone would also pass for an object that never moved.
        EXPECT_GT(glm::length(maxEarly), 0.2f * glm::length(c.strength)) << "it does shake";
        if (c.fadeOut) {
            EXPECT_LT(glm::length(maxLate), 0.3f * glm::length(c.strength)) << "the last quarter has died down";
        }
    }
}

TEST_F(TweenWorld, CustomCurveEasesOverItsOwnKeyRange) {
    // Keys over 0..2 rising to 1 at time 1 and back to 0: a there-and-back move.
    const AnimationCurve hump = AnimationCurve{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}};
    Transform& tr = Make();
    // Progress 0..1 is stretched over the curve's keys, here 0..2. A quarter of the way through is
    // curve time 0.5, where the value is 0.5 and x is 4.
    tweens.Move(tr, {8, 0, 0}, 1).SetEase(hump);
    Run(0.25f);
    EXPECT_NEAR(tr.position().x, 8 * hump.Evaluate(0.5f), 1e-4);
    Run(0.25f);
    EXPECT_NEAR(tr.position().x, 8, 1e-4);
    Run(0.5f);
    // The curve has the last word: it ends at 0, so the finished tween rests at the start and not
    // at the target 8.
    EXPECT_NEAR(tr.position().x, 0, 1e-4);
}

TEST_F(TweenWorld, CallbacksMayStartKillAndCompleteTweens) {
    Transform& tr = Make();
    Transform& other = Make();
    int chained = 0, otherCompleted = 0, selfKilledUpdates = 0;
    // Declared before the tween is made so that the callback can capture the handle by reference.
    // The callback first runs during a step, when the handle has been assigned.
    Tween self;
    self = tweens.Value(0.0f, 1.0f, 1, [](float) {}).OnUpdate([&] {
        ++selfKilledUpdates;
        self.Kill();
    });
    // Lasts 10 s, far beyond this test, so it can complete only through the Kill in the callback
    // below.
    tweens.Move(other, {1, 0, 0}, 10).OnComplete([&] { ++otherCompleted; });
    tweens.Move(tr, {1, 0, 0}, 0.5f).OnComplete([&] {
        // Complete someone else's tween, then chain a new one on the same target.
        tweens.Kill(&other, true);
        // Starts a tween while the manager is in the middle of a step, so the manager must cope
        // with its set of tweens changing under it.
        tweens.Move(tr, {1, 2, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++chained; });
    });
    Run(0.5f);
    ExpectNear(tr.position(), {1, 0, 0}, 0);  // the chained tween first moves next frame
    EXPECT_EQ(otherCompleted, 1);
    ExpectNear(other.position(), {1, 0, 0});
    EXPECT_EQ(selfKilledUpdates, 1);
    Run(0.25f);
    // The chained move lasts 0.5 s and goes from y = 0 to 2, so a quarter second brings it to 1.
    ExpectNear(tr.position(), {1, 1, 0});
    Run(0.25f);
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// The first update completes the tween, and OnComplete then asks for completion again, by handle
// and through KillAll. The tween must already count as finished when OnComplete runs, or these
// calls would recurse.
TEST_F(TweenWorld, CompletingFromItsOwnCallbacksCompletesOnce) {
    int completed = 0;
    Tween t;
    t = tweens.Value(0.0f, 1.0f, 1, [](float) {}).OnUpdate([&] { t.Kill(true); }).OnComplete([&] {
        ++completed;
        t.Kill(true);
        tweens.KillAll(true);
    });
    Run(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenWorld, SlotsAreReusedOnceTweensEnd) {
    Transform& tr = Make();
    for (int round = 0; round < 3; ++round) {
        // 300 tweens of 0.1 s end within two frames, and repeating the round makes the manager
        // take on new tweens after a large batch has ended.
        for (int i = 0; i < 300; ++i) tweens.Move(tr, {1, 0, 0}, 0.1f);
        Run(0.25f);
        EXPECT_EQ(tweens.activeCount(), 0);
    }
    Tween stale = tweens.Move(tr, {2, 0, 0}, 1);
    tweens.Kill(&tr);
    // Made right after a kill, so it may take over the slot that stale still refers to.
    Tween fresh = tweens.Move(tr, {3, 0, 0}, 1);
    world.Step(kDt);
    EXPECT_FALSE(stale.IsActive()) << "a reused slot does not revive an old handle";
    EXPECT_TRUE(fresh.IsActive());
    // A kill through the old handle must not reach the tween that now uses the slot.
    stale.Kill();
    EXPECT_TRUE(fresh.IsActive());
}

}  // namespace
