// Pacing a window on the wall clock: the game keeps real time in fixed steps on displays
// slower and faster than its step rate, shows a frame at least every few steps on a machine
// too slow to step in time, and carries on after a hitch instead of rushing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/FramePacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;

Clock::duration Us(double us) { return duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(us)); }

struct Played {
    int steps = 0, shown = 0, longestUnshownRun = 0;
};

// Plays `seconds` of the loop as the runner does it: step, present when shown (which waits
// for the display's next refresh when it has one), then sleep until the next frame is due.
// `hitchAt` adds one stall of `hitch` after that many steps.
Played Play(double stepHz, double refreshHz, double stepCostUs, double seconds, int hitchAt = -1,
            Clock::duration hitch = {}) {
    const Clock::time_point start{};
    const Clock::duration step = Us(1e6 / stepHz);
    FramePacer pacer(start);
    Clock::time_point now = start;
    Played p;
    int unshown = 0;
    while (now - start < Us(seconds * 1e6)) {
        const bool shown = pacer.ShowFrame(now, step);
        now += Us(stepCostUs);
        if (p.steps == hitchAt) now += hitch;
        ++p.steps;
        if (shown) {
            ++p.shown;
            unshown = 0;
            if (refreshHz > 0) {  // vsync: the swap returns at the next refresh
                const auto period = Us(1e6 / refreshHz);
                now = start + ((now - start) / period + 1) * period;
            }
        } else {
            p.longestUnshownRun = std::max(p.longestUnshownRun, ++unshown);
        }
        now = std::max(now, pacer.FrameDone(now, step));
    }
    return p;
}

TEST(FramePacer, KeepsRealTimeInFixedStepsWhateverTheDisplay) {
    struct Case {
        double stepHz, refreshHz;
        int shownPerSecond;
    };
    // A 60 Hz screen under the city's 120 and the planet's 90 steps a second, a screen as fast
    // as the steps, a faster one, and no refresh to wait for at all.
    for (const Case c : {Case{120, 60, 60}, Case{90, 60, 60}, Case{60, 60, 60}, Case{120, 144, 120}, Case{120, 0, 120}}) {
        SCOPED_TRACE(testing::Message() << c.stepHz << " steps/s on a " << c.refreshHz << " Hz display");
        const Played p = Play(c.stepHz, c.refreshHz, 1000, 10.0);
        EXPECT_NEAR(p.steps, c.stepHz * 10, c.stepHz * 0.02) << "game time keeps up with the wall clock";
        EXPECT_NEAR(p.shown, c.shownPerSecond * 10, c.shownPerSecond * 0.05 + 2);
        EXPECT_LE(p.longestUnshownRun, FramePacer::kMaxUnshownInARow);
    }
}

TEST(FramePacer, AMachineTooSlowToStepInTimePlaysSlowerButStillShowsFrames) {
    // Each step costs 20 ms against the city's 8.3 ms: the game cannot keep real time, so it
    // slows down, and at most three frames in a row go unshown.
    const Played p = Play(120, 60, 20'000, 5.0);
    EXPECT_LT(p.steps, 120 * 5);
    EXPECT_LE(p.longestUnshownRun, FramePacer::kMaxUnshownInARow);
    EXPECT_GE(p.shown * (FramePacer::kMaxUnshownInARow + 1), p.steps);
}

TEST(FramePacer, AHitchIsNotMadeUpForPastAQuarterSecond) {
    // A two-second stall (a window dragged, a disk waking) after one second of play: the
    // frames owed past a quarter second are dropped, not rushed through afterwards.
    const Played smooth = Play(120, 60, 1000, 4.0);
    const Played hitched = Play(120, 60, 1000, 4.0, 120, std::chrono::seconds(2));
    const int lostSteps = smooth.steps - hitched.steps;
    EXPECT_GE(lostSteps, 120 * 2 - 120 / 4 - 4);
    EXPECT_LE(lostSteps, 120 * 2 + 4);
    EXPECT_LE(hitched.longestUnshownRun, FramePacer::kMaxUnshownInARow);
}

}  // namespace
