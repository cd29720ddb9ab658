// The F3 overlay, drawn with Dear ImGui through ImGui's own OpenGL 3 backend: frames per
// second, a frame-time graph, the world's object count and whatever the game adds through
// `extra` (pool counts...), drawn last by the renderer over the finished picture. The
// window forwards F3 through onKey; the game calls Toggle:
//
//   auto& overlay = world.Service<DebugOverlay>();
//   overlay.extra = [&] { ImGui::Text("pooled rockets: %d", n); };
//   window->onKey = [&](int key) { if (key == SDLK_F3) overlay.Toggle(); };
//
// Frame times are recorded every frame whether shown or not, so the graph is full at once.
// The overlay keeps its own ImGui context, so several worlds (tests) never share one.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/WorldService.h"

namespace engine {

class DebugOverlay : public WorldService {
public:
    explicit DebugOverlay(World& world);
    ~DebugOverlay() override;
    void OnPhase(Phase phase) override;

    bool visible = false;
    void Toggle() { visible = !visible; }
    std::function<void()> extra;

    static constexpr int kHistory = 240;
    // Real frame times in milliseconds, oldest first.
    std::vector<float> frameTimes() const;
    float fps() const;
    bool available() const;  // built with Dear ImGui

    // Lays the overlay out for a picture of w x h pixels and draws it into the framebuffer
    // bound now; nothing while hidden. Needs the renderer's GL context current.
    void Draw(int width, int height, float dt);
    // Gives back the GL objects of the ImGui backend; the renderer calls it (with its context
    // current) before the context goes. The next Draw makes them again.
    void ReleaseGpu();

private:
    void* context_ = nullptr;   // ImGuiContext
    void* glContext_ = nullptr; // the GL context the backend's objects live in
    float times_[kHistory] = {};
    int head_ = 0, count_ = 0;
};

}  // namespace engine
