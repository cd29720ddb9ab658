// Draws the world once per frame at Phase::Render: for each camera the sky, opaque items,
// then alpha-blended and additive items back to front, lit by the first Light and the
// scene's ambient colour (world.sceneSettings.ambientColor, read every frame), into a
// linear HDR buffer at Screen's render resolution; then bloom, tone mapping and sRGB
// encoding up to the window's size, then the Overlay2D quads and the debug overlay.
//
// Until AttachWindow is called the renderer is the null renderer: it keeps its lists of
// cameras, lights and drawables but draws nothing and touches no GPU, so a headless world
// runs exactly like a windowed one.
//
//   auto& renderer = world.Service<Renderer>();
//   if (!renderer.AttachWindow(*window, &error)) ...      // GL from now on
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/WorldService.h"

namespace engine {

class Camera;
class Drawable;
struct DrawItem;
class Light;
class Window;
class GlBackend;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int items = 0;
    double cpuMs = 0;  // time spent in the render phase
};

struct PostSettings {
    float exposure = 1.0f;
    float bloomThreshold = 0.9f;  // linear brightness where glow starts
    float bloomStrength = 0.6f;
    bool bloom = true;
    // Samples per pixel of the 3D pass (1 = none); capped at what the GPU offers. The UI is
    // drawn after the resolve and anti-aliases its own edges.
    int msaaSamples = 4;
};

class Renderer : public WorldService {
public:
    explicit Renderer(World& world);
    ~Renderer() override;
    void OnPhase(Phase phase) override;

    // Draw with OpenGL into the window's context from now on.
    bool AttachWindow(Window& window, std::string* error = nullptr);
    bool hasGpu() const { return gl_ != nullptr; }
    // Draw one frame now (the render phase does this itself).
    void RenderFrame();

    void Add(Drawable* d);
    void Remove(Drawable* d);
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Light* l);
    void Remove(Light* l);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Every enabled drawable, in the order they were enabled.
    const std::vector<Drawable*>& drawables() const;
    Light* mainLight() const;

    PostSettings post;
    // Off: the render phase draws nothing, for a run that keeps only a few chosen frames and
    // draws those with RenderFrame (the gallery); the world steps exactly as it would.
    bool drawEachFrame = true;
    const RenderStats& stats() const { return stats_; }

private:
    // Closes the gaps drawables left when they were unlisted, keeping the order.
    void CompactDrawables() const;

    // A drawable unlisted leaves a null behind until the next compaction: a despawn of many
    // objects costs no shifting of the list each time.
    mutable std::vector<Drawable*> drawables_;
    mutable size_t drawableGaps_ = 0;
    // A frame's working lists, kept so drawing a frame allocates nothing once warm.
    std::vector<Camera*> frameCameras_;
    std::vector<Drawable*> frameDrawables_;
    std::vector<DrawItem> frameItems_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::unique_ptr<GlBackend> gl_;
    Window* window_ = nullptr;
    RenderStats stats_;
};

}  // namespace engine
