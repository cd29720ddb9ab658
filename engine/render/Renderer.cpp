/*
 * Draws a world once per render phase into an attached window. Drawables, cameras and lights are
 * kept as plain pointers in lists that Add and Remove maintain. Each frame sorts the enabled
 * cameras, lets the drawables fill a list of draw items for each one and passes that list to the
 * GL backend, then adds the 2D overlay and the debug overlay. Until AttachWindow succeeds,
 * RenderFrame does nothing.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SlotList.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Window.h"

namespace engine {

Renderer::Renderer(World& world) : WorldService(world) { world.Subscribe(Phase::Render, this); }

Renderer::~Renderer() {
    world().Unsubscribe(this);
    if (window_) {
        // The reader captured this renderer, so it must not outlive it. The context is made
        // current before the GPU objects below are released.
        window_->frameReader = nullptr;
        window_->MakeCurrent();
    }
    if (auto* debug = world().FindService<DebugOverlay>()) debug->ReleaseGpu();
    gl_.reset();
}

bool Renderer::AttachWindow(Window& window, std::string* error) {
    window.MakeCurrent();
    std::string why;
    gl_ = GlBackend::Create(&why);
    if (!gl_) {
        Log::Error("renderer: {}; drawing nothing", why);
        if (error) *error = why;
        return false;
    }
    window_ = &window;
    // Checks gl_ on each call, because a later failed AttachWindow leaves it null.
    window.frameReader = [this](std::vector<uint8_t>& rgba, int& w, int& h) { return gl_ && gl_->ReadFinal(rgba, w, h); };
    return true;
}

void Renderer::OnPhase(Phase phase) {
    if (phase == Phase::Render && drawEachFrame) RenderFrame();
}

template <class T>
static void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

void Renderer::Add(Drawable* d) {
    // The slot index is the drawable's place in the list, negative when absent, so adding twice is
    // harmless and removal needs no search.
    if (d->slot_.index >= 0) return;
    d->slot_.index = static_cast<int>(drawables_.size());
    drawables_.push_back(d);
}

void Renderer::Remove(Drawable* d) {
    const int i = d->slot_.index;
    if (i < 0) return;
    // Leaves a gap instead of shifting, so the indices of other drawables stay right. With 65
    // gaps, a list of 120 is closed up at once (130 > 120) but one of 200 waits for the next
    // drawables() call.
    drawables_[static_cast<size_t>(i)] = nullptr;
    d->slot_.index = -1;
    // Many gaps are closed at once; a list that is mostly gaps is closed now.
    if (++drawableGaps_ > 64 && drawableGaps_ * 2 > drawables_.size()) CompactDrawables();
}

void Renderer::CompactDrawables() const {
    if (drawableGaps_ == 0) return;
    CloseGaps(drawables_, [](Drawable* d) -> int& { return d->slot_.index; });
    drawableGaps_ = 0;
}

const std::vector<Drawable*>& Renderer::drawables() const {
    CompactDrawables();
    return drawables_;
}
void Renderer::Add(Camera* c) { AddOnce(cameras_, c); }
void Renderer::Remove(Camera* c) { std::erase(cameras_, c); }
void Renderer::Add(Light* l) { AddOnce(lights_, l); }
void Renderer::Remove(Light* l) { std::erase(lights_, l); }

// The first enabled light in the order of adding wins; the others do not reach the frame.
Light* Renderer::mainLight() const {
    for (Light* l : lights_)
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

void Renderer::RenderFrame() {
    if (!gl_ || !window_) return;
    const auto start = std::chrono::steady_clock::now();
    window_->MakeCurrent();
    stats_ = {};
    GlBackend::Frame frame;
    frame.windowWidth = std::max(1, window_->width());
    frame.windowHeight = std::max(1, window_->height());
    frame.renderWidth = std::clamp(Screen::renderWidth(), 1, 8192);
    frame.renderHeight = std::clamp(Screen::renderHeight(), 1, 8192);
    frame.ambient = world().sceneSettings.ambientColor;
    frame.time = static_cast<float>(world().time.time);
    // Held until the function ends, because the frame keeps only a raw pointer to the material.
    std::shared_ptr<Material> sky;
    if (!world().sceneSettings.skyMaterial.empty()) sky = Material::Load(world().sceneSettings.skyMaterial);
    frame.sky = sky.get();
    if (Light* l = mainLight()) {
        frame.lightDir = l->direction();
        // Intensity is folded into the colour, as the frame has no separate field for it.
        frame.lightColor = Color(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1);
    }
    gl_->BeginFrame(frame, post);

    std::vector<Camera*>& order = frameCameras_;
    order.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) order.push_back(c);
    // Lower depth draws first; the stable sort keeps cameras of equal depth in the order they were
    // added.
    std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    std::vector<DrawItem>& items = frameItems_;
    for (Camera* cam : order) {
        items.clear();
        const ViewInfo view = cam->view();
        // Drawables may disable others while collecting; iterate over a copy.
        const std::vector<Drawable*>& all = drawables();
        // drawables() has just closed the gaps, so the copy holds no null entries. The member
        // vector is reused to avoid allocating for each camera.
        frameDrawables_.assign(all.begin(), all.end());
        for (Drawable* d : frameDrawables_)
            if (d->isActiveAndEnabled()) d->Collect(view, items);
        gl_->DrawCamera(*cam, items, stats_);
    }
    // The scene is finished before the overlays, so they land on top of it.
    gl_->EndScene(post);
    if (auto* overlay = world().FindService<Overlay2D>()) gl_->DrawOverlay(*overlay);
    if (auto* debug = world().FindService<DebugOverlay>(); debug && debug->visible) {
        gl_->BindFinalTarget();
        debug->Draw(frame.windowWidth, frame.windowHeight, world().time.unscaledDeltaTime);
    }
    gl_->Finish();
    stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine
