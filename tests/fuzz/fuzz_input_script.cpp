// Fuzzes the --script reader: a script is either refused with a reason naming the file, or
// read into steps, one per entry of the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/InputScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::InputScript::Parse(text, "fuzz.json", error);
    if (!script) {
        fuzz::CheckRefusal(error);
        if (error.rfind("script fuzz.json: ", 0) != 0) std::abort();
        return 0;
    }
    if (script->currentStep() != 0 || script->failed()) std::abort();
    return 0;
}
