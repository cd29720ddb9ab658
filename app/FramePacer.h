// Paces a window the player drives. Every frame steps the same fixed time, so a session
// replays exactly; the pacer keeps that fixed-step game on the wall clock. A frame is due
// one step after the one before it. A display slower than the step rate (a 60 Hz screen
// under the city's 120 steps a second, where showing a frame waits for the screen) leaves
// the loop a whole step behind: that frame is stepped but neither drawn nor shown, a few in
// a row at most, so the game keeps real time. Lateness past a quarter of a second is
// dropped: after a hitch the game carries on rather than rushing to catch up.
//
//   FramePacer pacer(Clock::now());
//   const bool shown = pacer.ShowFrame(Clock::now(), step);   // before stepping
//   ... step, and present when shown ...
//   std::this_thread::sleep_until(pacer.FrameDone(Clock::now(), step));
#pragma once

#include <chrono>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxUnshownInARow = 3;
    static constexpr std::chrono::milliseconds kMostLateness{250};

    explicit FramePacer(Clock::time_point start) : due_(start) {}

    // Whether the frame about to be stepped is drawn and shown.
    bool ShowFrame(Clock::time_point now, Clock::duration step);
    // After the frame: when the next one is due (now or earlier means at once).
    Clock::time_point FrameDone(Clock::time_point now, Clock::duration step);

private:
    Clock::time_point due_;
    int unshown_ = 0;
};
