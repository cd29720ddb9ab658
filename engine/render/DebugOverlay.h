// The F3 overlay (Dear ImGui): frames per second, a frame-time graph, the world's object
// count and whatever the game adds through `extra` (pool counts...), drawn last by the GL
// renderer. The window forwards F3 through onKey; the game calls Toggle:
//
//   auto& overlay = world.Service<DebugOverlay>();
//   overlay.extra = [&] { ImGui::Text("pooled rockets: %d", n); };
//   window->onKey = [&](int key) { if (key == SDLK_F3) overlay.Toggle(); };
//
// Frame times are recorded every frame whether shown or not, so the graph is full at once.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/WorldService.h"

namespace engine {

class Texture;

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

    // Lays the overlay out for a screen of w x h pixels; the ImGui draw data (ImDrawData*)
    // or null when hidden or unavailable. The font atlas texture comes with it.
    void* BuildDrawData(int width, int height, float dt);
    const std::shared_ptr<Texture>& fontTexture() const { return fontTexture_; }

private:
    void* context_ = nullptr;
    std::shared_ptr<Texture> fontTexture_;
    float times_[kHistory] = {};
    int head_ = 0, count_ = 0;
};

}  // namespace engine
