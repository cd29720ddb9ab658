// Pointer state of the current frame, filled by the window, a script or a test before the
// frame runs. Touch count matters: two fingers mean a pinch, not a tap.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Input {
    Vector2 pointerPosition{0, 0};   // pixels, origin bottom-left
    bool pointerDown = false;        // pressed this frame
    bool pointerHeld = false;        // held (including the frame it was pressed)
    bool pointerUp = false;          // released this frame
    int touchCount = 0;              // fingers on the screen (mouse held counts as one)
    bool isTouchDevice = false;      // true when input comes from touches, false for a mouse
    bool overUI = false;             // the pointer is over a UI control (set by the UI hit-test)

    // Helpers for feeding input; call BeginFrame once before each frame's events.
    void BeginFrame() {
        pointerDown = false;
        pointerUp = false;
    }
    void Press(Vector2 p) {
        pointerPosition = p;
        pointerDown = true;
        pointerHeld = true;
        touchCount = touchCount < 1 ? 1 : touchCount;
    }
    void Move(Vector2 p) { pointerPosition = p; }
    void Release(Vector2 p) {
        pointerPosition = p;
        pointerUp = true;
        pointerHeld = false;
        touchCount = 0;
    }
};

}  // namespace engine
