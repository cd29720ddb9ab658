/*
 * Holds one screen state for the whole process, which the setters change and the getters read
 * back. Nothing here touches a real window.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {
namespace {
struct State {
    int width = 1280, height = 720;
    float dpi = 96;
    SafeArea safe{0, 0, 1280, 720};
    bool fullScreen = false;
    int renderWidth = 1280, renderHeight = 720;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
SafeArea Screen::safeArea() { return S().safe; }
bool Screen::fullScreen() { return S().fullScreen; }
int Screen::renderWidth() { return S().renderWidth; }
int Screen::renderHeight() { return S().renderHeight; }

// Discards any earlier safe area and render resolution, so call SetSafeArea and SetResolution
// after it. Sizes stop at 1 because callers such as Camera::aspect divide by them.
void Screen::SetSize(int w, int h) {
    State& s = S();
    s.width = std::max(1, w);
    s.height = std::max(1, h);
    s.safe = SafeArea{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    s.renderWidth = s.width;
    s.renderHeight = s.height;
}
// Zero, negative and NaN values all become 96.
void Screen::SetDpi(float d) { S().dpi = d > 0 ? d : 96; }
void Screen::SetSafeArea(const SafeArea& a) { S().safe = a; }
void Screen::SetFullScreen(bool on) { S().fullScreen = on; }
void Screen::SetResolution(int w, int h, bool full) {
    S().renderWidth = std::max(1, w);
    S().renderHeight = std::max(1, h);
    S().fullScreen = full;
}

}  // namespace engine
