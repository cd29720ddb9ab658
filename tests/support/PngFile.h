// A PNG file as the game writes it, read back as RGBA with rows from the top; empty (0 x 0)
// when it cannot be read. Tests add their own measures on top.
#pragma once

#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <vector>

struct PngFile {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;

    PngFile() = default;
    explicit PngFile(const std::filesystem::path& file) {
        int channels = 0;
        if (uint8_t* data = stbi_load(file.c_str(), &w, &h, &channels, 4)) {
            rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
            stbi_image_free(data);
        } else {
            w = h = 0;
        }
    }
};
