#include "engine/render/Screenshots.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Top row first and fully opaque: what an image viewer expects of a screenshot.
std::vector<uint8_t> PngRows(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out(rgba.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&out[y * row], &rgba[(h - 1 - y) * row], row);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

struct Sink {
    FILE* file;
    bool ok = true;
};

void ToFile(void* context, void* data, int size) {
    auto* sink = static_cast<Sink*>(context);
    if (std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size)) sink->ok = false;
}

// Writes into an already opened file and closes it; false when anything failed.
bool WriteInto(FILE* f, const std::vector<uint8_t>& rgba, int w, int h) {
    const std::vector<uint8_t> rows = PngRows(rgba, w, h);
    Sink sink{f};
    const bool encoded = stbi_write_png_to_func(ToFile, &sink, w, h, 4, rows.data(), w * 4) != 0;
    const bool closed = std::fclose(f) == 0;
    return encoded && sink.ok && closed;
}

bool Valid(const std::vector<uint8_t>& rgba, int w, int h) {
    return w > 0 && h > 0 && rgba.size() >= static_cast<size_t>(w) * h * 4;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    if (!Valid(rgba, w, h)) {
        Log::Error("screenshot '{}': the frame cannot be read", path);
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || !WriteInto(f, rgba, w, h)) {
        Log::Error("screenshot '{}' cannot be written", path);
        return false;
    }
    return true;
}

fs::path SaveNewScreenshot(const fs::path& into, const std::vector<uint8_t>& rgba, int w, int h, std::time_t when,
                           std::string* error) {
    const fs::path folder = into.empty() ? fs::path(".") : into;
    auto fail = [&](const fs::path& about, const char* why, const char* detail = "") {
        if (error) *error = fmt::format("'{}' {}{}", about.string(), why, detail);
        return fs::path();
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!Valid(rgba, w, h)) return fail(folder, "gets nothing: the frame cannot be read");
    if (!fs::is_directory(folder)) return fail(folder, "is not a folder and cannot be made one");
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "ruinbox-%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        char name[48];
        if (n == 1)
            std::snprintf(name, sizeof name, "%s.png", stamp);
        else
            std::snprintf(name, sizeof name, "%s-%d.png", stamp, n);
        const fs::path path = folder / name;
        // "x": create the file or fail if it exists, in one step, so no name is ever reused.
        FILE* f = std::fopen(path.c_str(), "wbx");
        if (!f) {
            if (errno == EEXIST) continue;
            return fail(path, "cannot be created: ", std::strerror(errno));
        }
        if (!WriteInto(f, rgba, w, h)) {
            fs::remove(path, ec);
            return fail(path, "cannot be written");
        }
        return path;
    }
    return fail(folder, "already holds 999 screenshots of this second");
}

}  // namespace engine
