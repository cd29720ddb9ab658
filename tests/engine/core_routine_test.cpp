// Timed routines: first step synchronous, waits in scaled and real time, nesting, and
// routines dying with their object.
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Runs small coroutines on a component and records their progress as strings in a log, so a test
// can compare order and timing as text. A test starts a routine through StartRoutine, which runs
// it to its first wait, and then advances the world frame by frame to resume it. The Stepper
// belongs to a game object in the fixture's world, which ties the routines to that object's active
// state and lifetime.
class Stepper : public Component {
public:
    std::vector<std::string> log;
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("f" + std::to_string(i));
            co_await NextFrame{};
        }
        log.push_back("done");
    }
    Routine Scaled(float s) {
        co_await WaitForSeconds{s};
        log.push_back("scaled");
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real");
    }
    Routine Inner() {
        log.push_back("inner-start");
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    Routine Outer() {
        log.push_back("outer-start");
        co_await Inner();
        log.push_back("outer-end");
    }
    // The handle is passed by address because the caller assigns it only after StartRoutine
    // returns, and by then the first step has already run. The wait before StopRoutine is
    // therefore needed: without it, *self would still be an empty handle.
    Routine StopsItself(RoutineHandle* self) {
        log.push_back("a");
        co_await NextFrame{};
        StopRoutine(*self);
        log.push_back("b");  // the current step still finishes
        co_await NextFrame{};
        log.push_back("never");
    }
    int counter = 0;
    Routine WaitsForCounter() {
        co_await WaitUntil([this] { return counter >= 3; });
        log.push_back("counted");
    }
    // Shared state through a named local: the frame keeps it alive across the wait.
    static Routine WaitsOnShared(std::shared_ptr<int> value, std::vector<std::string>* out) {
        auto ready = [value] { return *value > 1; };
        // std::ref hands over the named local itself instead of a copy, so the pointer is held
        // three times here: by the test, by the parameter and by the capture.
        co_await WaitUntil(std::ref(ready));
        out->push_back("shared " + std::to_string(value.use_count()));
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

class RoutineTest : public testing::Test {
protected:
    World world;
    Stepper* s = world.CreateGameObject("s")->AddComponent<Stepper>();
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
    s->StartRoutine(s->Frames(2));
    EXPECT_EQ(s->log, (std::vector<std::string>{"f0"}));
    Frames(1);
    EXPECT_EQ(s->log.back(), "f1");
    Frames(1);
    EXPECT_EQ(s->log.back(), "done");
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, ScaledWaitsStopAtTimeScaleZeroRealOnesGoOn) {
    world.time.timeScale = 0;
    s->StartRoutine(s->Scaled(0.25f));
    s->StartRoutine(s->Real(0.25f));
    Frames(2);
    EXPECT_TRUE(s->log.empty());
    Frames(1);  // 0.3 s of real time
    EXPECT_EQ(s->log, (std::vector<std::string>{"real"}));
    Frames(100);
    EXPECT_EQ(s->log.size(), 1u);
    world.time.timeScale = 1;
    // The scaled wait has gathered nothing during 103 frames at scale zero, so it needs its full
    // 0.25 s now: three frames of 0.1 s.
    Frames(3);
    EXPECT_EQ(s->log.back(), "scaled");
}

TEST_F(RoutineTest, NestedRoutineResumesItsCallerWhenDone) {
    s->StartRoutine(s->Outer());
    EXPECT_EQ(s->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    Frames(1);
    EXPECT_EQ(s->log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, DisablingTheObjectStopsItsRoutinesAndInactiveObjectsStartNone) {
    s->StartRoutine(s->Frames(10));
    s->gameObject()->SetActive(false);
    Frames(3);
    EXPECT_EQ(s->log.size(), 1u);
    EXPECT_EQ(world.routines().Count(), 0u);
    // The refused routine logs no f0, which shows that calling a routine function runs none of its
    // body until StartRoutine accepts it.
    EXPECT_FALSE(s->StartRoutine(s->Frames(3)));
    EXPECT_EQ(s->log.size(), 1u);
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->StartRoutine(s->Frames(3)));
    world.Destroy(s->gameObject());
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, StopFromInsideFinishesTheStepThenEnds) {
    RoutineHandle h;
    h = s->StartRoutine(s->StopsItself(&h));
    Frames(3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    s->StartRoutine(s->WaitsForCounter());
    auto shared = std::make_shared<int>(0);
    s->StartRoutine(Stepper::WaitsOnShared(shared, &s->log));
    // Both waits see the raised values in the same frame: the shared one passes 1 in the second
    // round, the counter reaches 3 in the third.
    for (int i = 0; i < 5; ++i) {
        ++s->counter;
        ++*shared;
        Frames(1);
    }
    EXPECT_EQ(s->log, (std::vector<std::string>{"shared 3", "counted"}));
    EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(RoutineTest, AnErrorEndsOnlyThatRoutine) {
    s->StartRoutine(s->Throws());
    s->StartRoutine(s->Frames(3));
    Frames(4);
    EXPECT_EQ(s->log.back(), "done");
}

}  // namespace
