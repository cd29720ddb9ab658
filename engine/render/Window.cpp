/*
 * Opens an SDL window with a current OpenGL context, feeds its events into Input once a frame and
 * shows the finished picture. The drawable size kept in width_ and height_ is shared by nearly
 * everything here: UpdateSize refreshes it after opening, resizing or toggling full screen, passes
 * it to Screen, and the pointer conversion, the recording mark and the pixel fallback all read it.
 * PollEvents only notes a screenshot request; Present carries it out before the mark is drawn and
 * the buffers are swapped, so the saved frame is the one about to be shown.
 */
#include "engine/render/Window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include <dlfcn.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Screenshots.h"

namespace engine {

namespace {
// Under the leak checker the GL driver stays loaded to the end of the process: it keeps a
// few blocks in its own globals, which only look leaked once it has been unloaded, and a
// driver that is still loaded can be named by tests/lsan.supp. Release builds skip this.
void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    // The static initialiser runs the lambda once per process, however many windows are opened.
    // The handles are dropped on purpose, since RTLD_NODELETE keeps a library mapped regardless. A
    // name that is not installed just yields null and is skipped.
    static const bool pinned = [] {
        for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            (void)dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        return true;
    }();
    (void)pinned;
#endif
}
}  // namespace

// Builds the window step by step and returns null with `error` filled at the first step that
// fails. From the allocation on, the unique_ptr owns what exists so far, so an early return
// destroys it through ~Window.
std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    KeepGlDriverLoaded();
    // Must run straight after the failing SDL call, because SDL_GetError holds only the latest
    // message. It is read before the half-built window is destroyed, so the cleanup cannot replace
    // it.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    // ~Window leaves the video subsystem running, so a second Open finds it started and skips
    // this.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start video");
    // With no display SDL falls back to drivers that show nothing; a window asked for there
    // would run on unseen, so say so instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!o.offscreen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        if (error) *error = std::string("there is no display to show it on (video driver '") + driver + "')";
        return nullptr;
    }
    // SDL applies these attributes when the window and context are created, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws depth into its own buffer
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Offscreen wins over full screen: with both asked for, the window is hidden and fullscreen_
    // stays false.
    if (o.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen && !o.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                                  std::max(1, o.height), flags);
    if (!w->window_) return fail("cannot open a window");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail("cannot create an OpenGL 3.3 context");
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. A refusal
    // is not fatal and is logged only if vsync was wanted.
    if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync) Log::Info("vsync is not available");
    w->fullscreen_ = o.fullscreen && !o.offscreen;
    w->UpdateSize();
    Screen::SetFullScreen(w->fullscreen_);
    return w;
}

// The context goes before the window it was made for. Either can be null when Open gave up
// halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::MakeCurrent() {
    if (window_ && context_ && SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

// Asks SDL for the real drawable size instead of trusting the requested one, which may differ on a
// high-density display. Does nothing when the size is unchanged, so the several resize events SDL
// may send for one change are harmless.
void Window::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    // Clamping to 1 keeps later divisions and buffers valid, and also means width_ is 0 only
    // before the first call, which `first` relies on.
    w = std::max(1, w), h = std::max(1, h);
    if (w == width_ && h == height_) return;
    const bool first = width_ == 0;
    // A resize keeps an asked-for render resolution only if it was the old window size.
    const int rw = Screen::renderWidth(), rh = Screen::renderHeight();
    // With a 1280x720 window rendering at 640x360, growing to 1920x1080 keeps 640x360; had it
    // rendered at 1280x720, it would not be put back. The values are read before SetSize so that
    // call cannot affect them.
    const bool customResolution = !first && (rw != width_ || rh != height_);
    width_ = w, height_ = h;
    Screen::SetSize(w, h);
    if (customResolution) Screen::SetResolution(rw, rh, fullscreen_);
}

void Window::SetFullscreen(bool on) {
    if (!window_) return;
    // The flag and Screen change only if SDL agreed, and before UpdateSize, which hands
    // fullscreen_ on to SetResolution.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
        Screen::SetFullScreen(on);
    }
    UpdateSize();
}

void Window::Resize(int width, int height) {
    if (!window_ || fullscreen_) return;
    SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
    UpdateSize();
}

// Called after a finger has been removed from the list. The pointer is let go only when the last
// finger lifts: with two down, lifting one leaves touchCount 1 and the pointer still held.
void Window::ReleaseTouchPointer(Input& input) {
    input.touchCount = static_cast<int>(fingers_.size());
    if (fingers_.empty()) {
        input.pointerUp = true;
        input.pointerHeld = false;
    }
}

bool Window::PollEvents(Input& input) {
    bool open = true;
    SDL_Event e;
    // Mouse events come in window units from the top left, Input wants drawable pixels from the
    // bottom left. In an 800x600 window with a 1600x1200 drawable, (100, 50) becomes (200, 1100).
    auto toPixels = [&](float x, float y) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const float sx = ww > 0 ? float(width_) / ww : 1, sy = wh > 0 ? float(height_) / wh : 1;
        return Vector2(x * sx, height_ - y * sy);
    };
    // Once this frame has a press or a release, later pointer events wait for the next frame.
    auto isPointerTransition = [](const SDL_Event& ev) {
        return ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) && ev.button.which != SDL_TOUCH_MOUSEID &&
                ev.button.button == SDL_BUTTON_LEFT) ||
               ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP;
    };
    bool transition = false;
    // SDL_PeepEvents does not gather new events itself, so without this the queue would never
    // fill.
    SDL_PumpEvents();
    while (true) {
        if (transition) {
            // Peeking leaves the event queued, so a pointer event that has to wait is not lost.
            // Everything behind it waits too, which keeps the order. A press and release arriving
            // together thus take two frames, while a key between them is still handled in the
            // first.
            if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
            const bool pointer = isPointerTransition(e) || e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION;
            if (pointer) break;
        }
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
        if (isPointerTransition(e)) transition = true;
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_KEYDOWN:
                // Held keys repeat, and without this check holding F11 would keep flipping the
                // window.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) SetFullscreen(!fullscreen_);
                else if (e.key.keysym.sym == SDLK_F12) screenshotRequested_ = true;
                else if (onKey) onKey(e.key.keysym.sym);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL can also report touches as mouse events under this id. The finger cases
                // already handle them, so letting these through would press twice for one tap.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.isTouchDevice = false;
                input.Press(toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.Release(toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !fingers_.empty()) break;
                input.Move(toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN: {
                input.isTouchDevice = true;
                // Tested before the push: only the first finger presses, later ones just raise
                // touchCount. Finger positions are fractions of the window, so (0.25, 0.25) on
                // 1600x1200 gives (400, 900).
                const bool first = fingers_.empty();
                fingers_.push_back(e.tfinger.fingerId);
                const Vector2 p(e.tfinger.x * width_, height_ - e.tfinger.y * height_);
                if (first) input.Press(p);
                input.touchCount = static_cast<int>(fingers_.size());
                break;
            }
            case SDL_FINGERMOTION:
                // The first finger down steers the pointer.
                if (!fingers_.empty() && fingers_.front() == e.tfinger.fingerId)
                    input.Move({e.tfinger.x * width_, height_ - e.tfinger.y * height_});
                break;
            case SDL_FINGERUP: {
                // Worked out before the erase, which moves the next finger to the front and makes
                // it the one that steers. The Move places the pointer where the finger left before
                // any release is reported.
                const bool wasFirst = !fingers_.empty() && fingers_.front() == e.tfinger.fingerId;
                std::erase(fingers_, e.tfinger.fingerId);
                if (wasFirst) input.Move({e.tfinger.x * width_, height_ - e.tfinger.y * height_});
                ReleaseTouchPointer(input);
                break;
            }
            default: break;
        }
    }
    return open;
}

void Window::Present() {
    if (screenshotRequested_) {
        // Cleared first, so a save that fails is reported once and not tried again every frame.
        screenshotRequested_ = false;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        MakeCurrent();
        std::string error;
        const bool read = ReadPixels(rgba, w, h);
        const auto path = read ? SaveNewScreenshot(screenshotFolder, rgba, w, h, std::time(nullptr), &error)
                               : std::filesystem::path();
        if (!path.empty())
            Log::Info("screenshot saved to {}", path.string());
        else
            Log::Error("screenshot not saved: {}", read ? error : "the frame cannot be read");
    }
    if (recordingMark) DrawRecordingMark();
    if (window_) SDL_GL_SwapWindow(window_);
}

void Window::DrawRecordingMark() {
    // Two cleared squares (a dark rim, a red middle) on the shown frame, after the renderer
    // has copied its picture there; screenshots read the renderer's own buffer.
    MakeCurrent();
    // At 1280x720 the side is 720 / 40 = 18, placed at x 631, y 693, with a rim of 3 around it.
    // Small windows get at least 10 pixels.
    const int side = std::max(10, std::min(width_, height_) / 40);
    // Top centre: clear of the screens' corner buttons in both a phone's and a window's shape.
    const int x = (width_ - side) / 2, y = height_ - side - side / 2;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor box; without it each clear would wipe the whole frame. Framebuffer
    // 0 and the last clear colour stay set afterwards, so later drawing must set its own.
    glEnable(GL_SCISSOR_TEST);
    const int rim = std::max(1, side / 6);
    glScissor(x - rim, y - rim, side + 2 * rim, side + 2 * rim);
    glClearColor(0.08f, 0.02f, 0.02f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(x, y, side, side);
    glClearColor(0.9f, 0.08f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Prefers frameReader, which then also decides w and h; they need not match the window's size.
// Otherwise it reads the back buffer, which is only meaningful before the swap.
bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (frameReader) return frameReader(rgba, w, h);
    MakeCurrent();
    w = width_, h = height_;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    // Rows are packed without gaps to fit the w * h * 4 buffer; an alignment of 8, for instance,
    // would pad every row of an odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

bool Window::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    MakeCurrent();
    // A failed read may leave partial data, so the buffer is emptied before it goes to WritePng,
    // whose result is the answer either way.
    if (!ReadPixels(rgba, w, h)) rgba.clear();
    return WritePng(path, rgba, w, h);
}

}  // namespace engine
