// A frame read back from an offscreen window (RGBA, bottom row first) and the one measure
// the picture tests compare frames by.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Mean absolute difference of the colour channels over a box around (x, y).
    float Difference(const Picture& other, int cx, int cy, int half) const {
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, cy - half); y <= std::min(h - 1, cy + half); ++y)
            for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                for (int c = 0; c < 3; ++c) sum += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
                n += 3;
            }
        return n ? static_cast<float>(sum / n) : 0;
    }
};
