// Game clock of a world. Scaled time drives gameplay, physics and most waits; unscaled
// time keeps running while the game is paused (time scale 0).
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    double time = 0;                 // scaled seconds since the world started
    float deltaTime = 0;             // scaled seconds of this frame
    float timeScale = 1;
    double unscaledTime = 0;         // real seconds since the world started
    float unscaledDeltaTime = 0;
    double fixedTime = 0;            // scaled time of the last fixed step
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a hitch longer than this is cut short
    int64_t frameCount = 0;
    int targetFrameRate = 60;
};

}  // namespace engine
