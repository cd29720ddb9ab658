// The game's window (SDL2) with its OpenGL 3.3 core context. It turns SDL events into
// engine::Input (pointer in pixels, origin bottom-left; mouse or touch with the finger
// count), keeps engine::Screen's size current, toggles full screen on F11 and saves a
// screenshot into `screenshotFolder` on F12 (never over an older one); other keys go to
// onKey (F3 overlay, Esc back, F9 recording...). A frame takes at most one press or release:
// a later one waits in the queue for the next frame, so every frame's input can be written
// down as one step and replayed exactly. With `offscreen` (and SDL_VIDEODRIVER=offscreen) the
// context is real but nothing is shown; without it, Open fails when there is no display.
//
//   auto window = Window::Open(options, &error);
//   world.Service<Renderer>().AttachWindow(*window);
//   while (window->PollEvents(world.input)) { world.Step(dt); window->Present(); }
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    int width = 1280, height = 720;
    bool offscreen = false;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Ruinbox";
};

class Window {
public:
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles this frame's events; false once the player closes the window.
    bool PollEvents(Input& input);
    void Present();

    int width() const { return width_; }    // drawable pixels
    int height() const { return height_; }
    void SetFullscreen(bool on);
    // Resizes a window (a replayed session that was resized); the drawable size follows.
    void Resize(int width, int height);
    bool fullscreen() const { return fullscreen_; }

    // Writes the last finished frame as PNG; false (logged) when it cannot.
    bool SaveScreenshot(const std::string& pngPath);
    // Last frame's pixels, RGBA bottom row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h);

    std::function<void(int sdlKey)> onKey;
    // Shows a small red mark at the top centre while a session is being recorded. It is
    // drawn over the presented frame only, never into screenshots.
    bool recordingMark = false;
    // Where F12 saves (made when missing); empty: the working folder.
    std::filesystem::path screenshotFolder;
    // The renderer supplies the finished frame for screenshots (its own buffer survives
    // Present; the window's back buffer does not).
    std::function<bool(std::vector<uint8_t>& rgba, int& w, int& h)> frameReader;

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }
    void MakeCurrent();

private:
    Window() = default;
    void UpdateSize();
    void ReleaseTouchPointer(Input& input);
    void DrawRecordingMark();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool fullscreen_ = false;
    bool screenshotRequested_ = false;
    std::vector<int64_t> fingers_;
};

}  // namespace engine
