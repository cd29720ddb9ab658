/*
 * Turns frames stored bottom row first into opaque PNG files. Both public calls refuse a buffer
 * too small for its stated size before opening a file, then share one path: flip the rows, encode
 * through a callback into the open file, close it. WritePng replaces what is at its path and logs
 * a failure; SaveNewScreenshot takes a new file from CreateFreshFile and reports through `error`.
 */
#include "engine/render/Screenshots.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/platform/FreshFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Top row first and fully opaque: what an image viewer expects of a screenshot.
std::vector<uint8_t> PngRows(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out(rgba.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // Source row h-1-y lands in row y: with h = 3, row 2 is copied first.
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
    // The callback returns nothing to the encoder, so a short write is remembered in the sink for
    // WriteInto to check.
    if (std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size)) sink->ok = false;
}

// Writes into an already opened file and closes it; false when anything failed.
bool WriteInto(FILE* f, const std::vector<uint8_t>& rgba, int w, int h) {
    const std::vector<uint8_t> rows = PngRows(rgba, w, h);
    Sink sink{f};
    const bool encoded = stbi_write_png_to_func(ToFile, &sink, w, h, 4, rows.data(), w * 4) != 0;
    // Buffered bytes may reach the disk only now, so a full disk can first show as a failed close.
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
    if (!Valid(rgba, w, h)) {
        if (error) *error = fmt::format("'{}' gets nothing: the frame cannot be read", (into.empty() ? fs::path(".") : into).string());
        return {};
    }
    FreshFile fresh = CreateFreshFile(into, ".png", when, error);
    if (!fresh.file) return {};
    if (!WriteInto(fresh.file, rgba, w, h)) {
        std::error_code ec;
        // The half-written file was made just above, so it is removed; `ec` keeps a failed removal
        // from throwing.
        fs::remove(fresh.path, ec);
        if (error) *error = fmt::format("'{}' cannot be written", fresh.path.string());
        return {};
    }
    return fresh.path;
}

}  // namespace engine
