/*
 * Samples a mask by blending along two neighbouring rows, then between them.
 */
#include "engine/paint/PaintBrush.h"

#include <algorithm>
#include <cmath>

namespace engine {

float PaintMask::Sample(float u, float v) const {
    if (width <= 0 || height <= 0 || values.size() < static_cast<size_t>(width) * height) return 0.0f;
    // Written as a negated test so that NaN coordinates also give 0.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return 0.0f;
    // Values sit at texel centres: with width 4, u = 0.5 gives x = 1.5, halfway between columns 1
    // and 2.
    const float x = std::clamp(u * width - 0.5f, 0.0f, width - 1.0f);
    const float y = std::clamp(v * height - 0.5f, 0.0f, height - 1.0f);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // The last column and row pair with themselves, so nothing past the edge is read.
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) { return values[static_cast<size_t>(py) * width + px] / 255.0f; };
    const float a = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return a + (b - a) * fy;
}

}  // namespace engine
