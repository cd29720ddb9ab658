// Fuzzes the material file: refused with a reason or read, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto j = engine::JsonReader::Parse(text, "Materials/fuzz.json", error);
    auto material = j ? engine::Material::FromJson(*j, "Materials/fuzz", error) : nullptr;
    if (!material) fuzz::CheckRefusal(error);
    // Each new recipe string makes a texture that the cache keeps for good; a game asks for a
    // fixed few, but a fuzzer asks for millions, so start every input with an empty cache.
    material.reset();
    engine::Texture::ClearCache();
    return 0;
}
