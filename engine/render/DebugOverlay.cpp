#include "engine/render/DebugOverlay.h"

#include <algorithm>
#include <cstring>

#include "engine/core/World.h"
#include "engine/render/Texture.h"

#if RUINBOX_HAVE_IMGUI
#include <imgui.h>
#endif

namespace engine {

DebugOverlay::DebugOverlay(World& world) : WorldService(world) { world.Subscribe(Phase::EndOfFrame, this); }

DebugOverlay::~DebugOverlay() {
    world().Unsubscribe(this);
#if RUINBOX_HAVE_IMGUI
    if (context_) ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
#endif
}

bool DebugOverlay::available() const {
#if RUINBOX_HAVE_IMGUI
    return true;
#else
    return false;
#endif
}

void DebugOverlay::OnPhase(Phase phase) {
    if (phase != Phase::EndOfFrame) return;
    times_[head_] = world().time.unscaledDeltaTime * 1000.0f;
    head_ = (head_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
}

std::vector<float> DebugOverlay::frameTimes() const {
    std::vector<float> out;
    out.reserve(count_);
    for (int i = 0; i < count_; ++i) out.push_back(times_[(head_ - count_ + i + kHistory) % kHistory]);
    return out;
}

float DebugOverlay::fps() const {
    if (count_ == 0) return 0;
    const int n = std::min(count_, 60);
    float sum = 0;
    for (int i = 1; i <= n; ++i) sum += times_[(head_ - i + kHistory) % kHistory];
    return sum > 0 ? 1000.0f * n / sum : 0;
}

void* DebugOverlay::BuildDrawData(int width, int height, float dt) {
#if RUINBOX_HAVE_IMGUI
    if (!visible) return nullptr;
    if (!context_) {
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        fontTexture_ = std::make_shared<Texture>(w, h);
        std::memcpy(fontTexture_->pixels().data(), pixels, static_cast<size_t>(w) * h * 4);
        fontTexture_->filter = TextureFilter::Linear;
        fontTexture_->wrap = TextureWrap::Clamp;
        fontTexture_->name = "imgui font";
        io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_.get()));
        ImGui::StyleColorsDark();
        ImGui::GetStyle().WindowRounding = 6;
    }
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    const Input& in = world().input;
    io.MousePos = ImVec2(in.pointerPosition.x, height - in.pointerPosition.y);
    io.MouseDown[0] = in.pointerHeld;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("Ruinbox", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    const auto times = frameTimes();
    ImGui::Text("%.1f fps  %.2f ms", fps(), times.empty() ? 0.0f : times.back());
    float maxMs = 1;
    for (float t : times) maxMs = std::max(maxMs, t);
    ImGui::PlotLines("##frames", times.data(), static_cast<int>(times.size()), 0, "frame ms", 0.0f, std::max(33.3f, maxMs),
                     ImVec2(260, 60));
    ImGui::Text("objects: %zu", world().objectCount());
    ImGui::Text("time: %.1f s  scale %.2f", world().time.time, world().time.timeScale);
    if (extra) extra();
    ImGui::End();
    ImGui::Render();
    return ImGui::GetDrawData();
#else
    (void)width, (void)height, (void)dt;
    return nullptr;
#endif
}

}  // namespace engine
