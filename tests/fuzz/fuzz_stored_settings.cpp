// Fuzzes the stored settings file as the game reads it at start: whatever prefs.json holds,
// the store either reads its values or sets the file aside, never crashes, and a value
// written afterwards is read back by the next run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {
fs::path Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        d /= "ruinbox-fuzz-prefs-" + std::to_string(::getpid());
        fs::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = Dir();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename() != "prefs.lock") fs::remove(e.path(), ec);
    std::ofstream(dir / "prefs.json", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    engine::PlayerPrefs::SetDataDirectory(dir);
    const bool had = engine::PlayerPrefs::HasKey("SoundOn");
    (void)engine::PlayerPrefs::GetInt("SoundOn", 1);
    (void)engine::PlayerPrefs::GetString("android_config");
    (void)engine::PlayerPrefs::Entries();
    engine::PlayerPrefs::SetInt("fuzz", 7);
    engine::PlayerPrefs::Reload();
    if (engine::PlayerPrefs::GetInt("fuzz") != 7) std::abort();             // the write landed
    if (engine::PlayerPrefs::HasKey("SoundOn") != had) std::abort();         // and lost nothing it read
    return 0;
}
