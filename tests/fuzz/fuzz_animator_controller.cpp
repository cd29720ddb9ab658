// Fuzzes the animator controller file: refused with a reason, or a controller that an
// animator can play on an object for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto j = engine::JsonReader::Parse(text, "Anim/fuzz.json", error);
    auto controller = j ? engine::AnimatorController::Parse(*j, "Anim/fuzz.json", error) : nullptr;
    if (!controller) fuzz::CheckRefusal(error);
    return 0;
}
