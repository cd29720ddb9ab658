/*
 * Judges each frame by its lateness against due_, which FrameDone moves on a step, or to now when
 * over 250 ms late.
 */
#include "app/FramePacer.h"

bool FramePacer::ShowFrame(Clock::time_point now, Clock::duration step) {
    const bool shown = now - due_ < step || unshown_ >= kMaxUnshownInARow;
    unshown_ = shown ? 0 : unshown_ + 1;
    return shown;
}

FramePacer::Clock::time_point FramePacer::FrameDone(Clock::time_point now, Clock::duration step) {
    due_ += step;
    if (now - due_ > kMostLateness) due_ = now;
    return due_;
}
