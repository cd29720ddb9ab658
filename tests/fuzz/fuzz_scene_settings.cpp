// Fuzzes the scene reader (settings and root objects) against the real component registry:
// a scene is refused with a reason, or its settings are within the ranges a frame can play.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/shell/ShellComponents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    RegisterShellComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto scene = engine::SceneAsset::ParseText(text, "fuzz.json", error);
    if (!scene) {
        fuzz::CheckRefusal(error);
        return 0;
    }
    const engine::SceneSettings& s = scene->settings;
    if (!(s.fixedStep >= 0.001f && s.fixedStep <= 0.1f)) std::abort();
    if (!std::isfinite(s.gravity.x) || !std::isfinite(s.gravity.y) || !std::isfinite(s.gravity.z)) std::abort();
    return 0;
}
