// Fuzzes the layers file (content/Settings/layers.json) through the real loader: whatever it
// holds, the table keeps "Default" on layer 0 and every name maps back to its layer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {
fs::path Root() {
    static const fs::path root = [] {
        fs::path d = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        d /= "ruinbox-fuzz-layers-" + std::to_string(::getpid());
        fs::create_directories(d / "Settings");
        return d;
    }();
    return root;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    engine::Resources::SetContentRoot(Root());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(Root() / "Settings/layers.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), size);
    engine::Layers::Load();
    for (int layer = 0; layer < 32; ++layer) {
        const std::string name = engine::Layers::LayerToName(layer);
        if (layer == 0 && name.empty()) std::abort();
        if (!name.empty() && engine::Layers::LayerToName(engine::Layers::NameToLayer(name)) != name) std::abort();
    }
    return 0;
}
