/*
 * Records the length of each frame in a ring buffer and draws it, with world statistics, in an
 * ImGui window. Recording runs at the end of a frame whether or not the overlay is visible, so the
 * graph has history when it is opened. Draw sets up ImGui and its OpenGL backend on first use. In
 * a build without ImGui the timings are still kept, but Draw does nothing.
 */
#include "engine/render/DebugOverlay.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

#if RUINBOX_HAVE_IMGUI
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#endif

namespace engine {

DebugOverlay::DebugOverlay(World& world) : WorldService(world) { world.Subscribe(Phase::EndOfFrame, this); }

DebugOverlay::~DebugOverlay() {
    world().Unsubscribe(this);
    // Must come before DestroyContext, because the backend shutdown works on this ImGui context.
    ReleaseGpu();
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
    // Unscaled time, so slow motion or a pause does not distort the figures; 0.016 s is stored as
    // 16.
    times_[head_] = world().time.unscaledDeltaTime * 1000.0f;
    head_ = (head_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
}

std::vector<float> DebugOverlay::frameTimes() const {
    std::vector<float> out;
    out.reserve(count_);
    // Oldest first. head_ is the next slot to write, and adding kHistory keeps the index from
    // going negative: with 8 slots, head_ 1 and count_ 3 it reads slots 6, 7 and 0.
    for (int i = 0; i < count_; ++i) out.push_back(times_[(head_ - count_ + i + kHistory) % kHistory]);
    return out;
}

// Averages over time, not over per-frame rates: 60 frames taking 960 ms in total give 62.5. Uses
// fewer frames until 60 are recorded.
float DebugOverlay::fps() const {
    if (count_ == 0) return 0;
    const int n = std::min(count_, 60);
    float sum = 0;
    for (int i = 1; i <= n; ++i) sum += times_[(head_ - i + kHistory) % kHistory];
    return sum > 0 ? 1000.0f * n / sum : 0;
}

void DebugOverlay::ReleaseGpu() {
#if RUINBOX_HAVE_IMGUI
    if (!glContext_) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    // Deleting names in another context would delete someone else's objects; if ours is
    // gone its objects went with it.
    if (SDL_GL_GetCurrentContext() == glContext_) ImGui_ImplOpenGL3_Shutdown();
    glContext_ = nullptr;
#endif
}

void DebugOverlay::Draw(int width, int height, float dt) {
#if RUINBOX_HAVE_IMGUI
    if (!visible) return;
    if (!context_) {
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
        ImGuiIO& io = ImGui::GetIO();
        // Stops ImGui from writing its own settings and log files into the working directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui::GetStyle().WindowRounding = 6;
    }
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    void* current = SDL_GL_GetCurrentContext();
    if (glContext_ && glContext_ != current) ReleaseGpu();
    if (!glContext_) {
        if (!current || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
            Log::WarnOnce("debug-overlay-gl", "debug overlay: the ImGui OpenGL 3 backend cannot start; hidden");
            // Hiding the overlay keeps the failed start from being repeated on every frame.
            visible = false;
            return;
        }
        glContext_ = current;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui needs a step above zero, so a zero or negative dt counts as a 60th of a second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    // Readable on a phone-sized picture too: whole steps keep the pixel font crisp.
    const float scale = std::max(1.0f, std::round(std::min(width, height) / 720.0f));
    // A 1080x1920 picture gives 1080 / 720 = 1.5, rounded to 2; smaller pictures stay at 1.
    io.FontGlobalScale = scale;
    const Input& in = world().input;
    // The pointer's y counts from the bottom and ImGui's from the top: at height 720, y 700
    // becomes 20.
    io.MousePos = ImVec2(in.pointerPosition.x, height - in.pointerPosition.y);
    io.MouseDown[0] = in.pointerHeld;
    ImGui::NewFrame();
    // Applies only at first appearance, so the window can be dragged afterwards.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("Ruinbox", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    const auto times = frameTimes();
    ImGui::Text("%.1f fps  %.2f ms", fps(), times.empty() ? 0.0f : times.back());
    float maxMs = 1;
    for (float t : times) maxMs = std::max(maxMs, t);
    // The scale reaches at least 33.3 ms, so a steady 60 fps sits at about half height and small
    // jitter is not magnified.
    ImGui::PlotLines("##frames", times.data(), static_cast<int>(times.size()), 0, "frame ms", 0.0f, std::max(33.3f, maxMs),
                     ImVec2(260 * scale, 60 * scale));
    ImGui::Text("objects: %zu", world().objectCount());
    ImGui::Text("time: %.1f s  scale %.2f", world().time.time, world().time.timeScale);
    // Runs between Begin and End, so widgets it adds without opening a window land in this one.
    if (extra) extra();
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
#else
    (void)width, (void)height, (void)dt;
#endif
}

}  // namespace engine
