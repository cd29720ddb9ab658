// Fuzzes the mixer file: refused with a reason, or a mixer whose every group has a finite,
// non-negative gain and whose exposed levels read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto j = engine::JsonReader::Parse(text, "MainMixed.json", error);
    auto mixer = j ? engine::AudioMixer::Parse(*j, "MainMixed.json", error) : nullptr;
    if (!mixer) {
        fuzz::CheckRefusal(error);
        return 0;
    }
    for (const auto& g : mixer->groups) {
        const float gain = mixer->GroupGain(g.name);
        if (!std::isfinite(gain) || gain < 0) std::abort();
    }
    for (const auto& [param, group] : mixer->exposed) {
        float dB = 0;
        if (!mixer->GetFloat(param, dB) || !mixer->SetFloat(param, -90.0f)) std::abort();
    }
    return 0;
}
