// An RGBA8 texture painted in place on a mesh. The mesh's UVs are rasterised once into a
// position map (texel -> object-space surface point), bucketed in a coarse 3D grid, so a
// brush only visits texels near it. The initial content is kept for Clear().
//
//   auto* shell = obj->AddComponent<PaintableTexture>(2048, 1024, Color(1, 1, 1, 1));
//   shell->SetMesh(sphereMesh);                  // positions, uvs, indices
//   painter->targets.push_back(shell);           // SpherePainter / DecalPainter
//   ...
//   PaintRect r = shell->TakeDirtyRect();        // upload only r from shell->pixels()
//
// Pixels are row-major from the bottom row (v = 0), 4 bytes a texel, the order the GL
// texture upload expects. The object's transform maps brushes into object space (the
// identity, or SetLocalToWorld, when the texture is on no object).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/paint/PaintBrush.h"

namespace engine {

struct PaintMesh {
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
};

// Texel rectangle, x/y of its lower-left texel; empty when width or height is 0.
struct PaintRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const PaintRect&) const = default;
};

class PaintableTexture : public Component {
public:
    PaintableTexture() = default;
    PaintableTexture(int width, int height, Color fill = Color(1, 1, 1, 1));
    // Takes `rgba` (width x height x 4 bytes) as the new initial content; a buffer of the
    // wrong size is refused (false) and nothing changes.
    bool SetContent(int width, int height, std::vector<uint8_t> rgba);
    // Builds the position map from the mesh's UVs (triangles with an index out of range are
    // skipped). Texels no triangle covers get the point of a covered neighbour, one texel
    // deep, so seams take paint too.
    void SetMesh(const PaintMesh& mesh);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const std::vector<uint8_t>& initialPixels() const { return initial_; }
    const uint8_t* PixelPtr(int x, int y) const { return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }
    size_t mappedTexelCount() const { return texels_.size(); }

    // Paints one dab; answers the number of texels it changed.
    int64_t Paint(const PaintBrush& brush);
    // Restores the initial content (only the part painted since the last clear is copied).
    void Clear();

    // Texels that differ from the initial content; maintained as paint lands.
    int64_t paintedTexels() const { return paintedTexels_; }
    // Bounding rectangle of every texel changed since the last take; taking resets it.
    const PaintRect& dirtyRect() const { return dirty_; }
    PaintRect TakeDirtyRect();

    Matrix4 localToWorld() const;
    void SetLocalToWorld(const Matrix4& m) { detachedLocalToWorld_ = m; }

private:
    struct Texel {
        Vector3 position;
        uint16_t x, y;
    };
    void Grow(PaintRect& r, int x0, int y0, int x1, int y1);

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_, initial_;
    std::vector<Texel> texels_;           // grouped by grid cell
    std::vector<uint32_t> cellStart_;     // texels_ of cell i: [cellStart_[i], cellStart_[i + 1])
    glm::ivec3 gridDim_{0};
    Vector3 gridMin_{0.0f};
    float cellSize_ = 1.0f;
    int64_t paintedTexels_ = 0;
    PaintRect dirty_;
    PaintRect touchedSinceClear_;
    Matrix4 detachedLocalToWorld_{1.0f};
};

}  // namespace engine
