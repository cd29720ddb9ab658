// The screen the game runs on: size in pixels, dots per inch, the safe area (the part
// not covered by a notch or rounded corners), full-screen state and the render resolution.
// The window (or a headless run) fills it; tests set it directly.
#pragma once

namespace engine {

struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom-left
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static SafeArea safeArea();
    static bool fullScreen();
    // Render resolution: the size of the drawing buffer (may be below the window size).
    static int renderWidth();
    static int renderHeight();

    // Set by the window or a headless run when the size changes (and by tests). The safe
    // area follows the size unless set explicitly afterwards.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(const SafeArea& area);
    static void SetFullScreen(bool on);
    // Asks for a render resolution; the window applies it to its drawing buffer.
    static void SetResolution(int width, int height, bool fullScreen);
};

}  // namespace engine
