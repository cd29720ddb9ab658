// An RGBA8 texture painted in place on a mesh. The mesh's UVs are rasterised once into a
// position map (texel -> object-space surface point), bucketed in a coarse 3D grid, so a
// brush only visits texels near it. The initial content is kept for Clear().
//
// In code:
//   auto* shell = obj->AddComponent<PaintableTexture>(2048, 1024, Color(1, 1, 1, 1));
//   shell->SetMesh(sphereMesh);                  // positions, uvs, indices
//   painter->targets.push_back(shell);           // SpherePainter / DecalPainter
//
// On an object with a MeshRenderer (a template's usual form) the component wakes up by
// itself: it takes its initial content from "texture" (else from the texture the
// renderer's material has at "materialProperty", else `fill`), maps the renderer's mesh,
// and puts its own GPU texture into the renderer's material instance at that property:
//
//   { "name": "Earth", "components": [
//     { "type": "MeshRenderer", "mesh": "mesh:sphere?segments=96", "material": "Materials/Earth" },
//     { "type": "PaintableTexture", "width": 2048, "height": 1024 } ] }
//
// The painted pixels are the render texture's pixels (texture()); every paint or clear marks
// just the rectangle it changed dirty, so the renderer uploads only that. Erasing alpha
// opens the shell onto whatever is below only when the material blends by alpha: give
// the shell's material "queue": "alpha" (the "Standard" shader multiplies the texture's
// alpha into its output).
//
// Pixels are row-major from the bottom row (v = 0), 4 bytes a texel, the order the GL
// texture upload expects. The object's transform maps brushes into object space (the
// identity, or SetLocalToWorld, when the texture is on no object).
//
// Deferred painting ("deferPainting": true, off by default): Paint only queues the dab (the
// brush, its mask by shared pointer, and the object's transform as it is at the call) for
// the engine's background worker thread (BackgroundWorker), which applies a texture's dabs
// in order with the same texel loop, so the main thread does not wait for them. Whatever reads or hands out what the dabs
// change finishes the queue first, sleeping only if it is not done: pixels(), PixelPtr(),
// texture(), paintedTexels(), dirtyRect() and TakeDirtyRect(), the renderer's upload (the
// render texture's FinishWrites), and Clear(), SetContent(), SetMesh(), a copy, OnDestroy
// and the destructor. The bytes are those immediate painting gives. Paint cannot know yet
// how many texels a queued dab changes and answers 0; read paintedTexels() for the count.
// A mask must not be changed once a dab holds it (the brush holds it const).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/paint/PaintBrush.h"
#include "engine/paint/PositionMap.h"
#include "engine/render/Texture.h"

namespace engine {

struct PaintMesh {
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    // Unit UV sphere: u runs around y (longitude), v from the south pole (0) to the north (1).
    static PaintMesh UvSphere(int segments, int rings);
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
    // Template fields, read when the component wakes without content.
    int textureWidth = 0;            // "width"; 0 takes the source texture's width (or 1024)
    int textureHeight = 0;           // "height"; 0 takes the source texture's height (or 512)
    Color fill{1, 1, 1, 1};          // "fill": the initial colour when there is no source
    TextureRef source;               // "texture": the initial content (resampled to the size)
    std::string materialProperty = "_MainTex";  // "materialProperty"
    bool srgb = true;                // "srgb": the texels are colours (false: data)
    bool deferPainting = false;      // "deferPainting": dabs are applied on the paint worker

    PaintableTexture() = default;
    PaintableTexture(int width, int height, Color fill = Color(1, 1, 1, 1));
    // A copy has its own pixels and GPU texture.
    PaintableTexture(const PaintableTexture& other);
    ~PaintableTexture() override;

    // Takes `rgba` (width x height x 4 bytes) as the new initial content; a buffer of the
    // wrong size is refused (false) and nothing changes.
    bool SetContent(int width, int height, std::vector<uint8_t> rgba);
    // Builds the position map from the mesh's UVs (triangles with an index out of range are
    // skipped). Texels no triangle covers get the point of a covered neighbour, one texel
    // deep, so seams take paint too.
    void SetMesh(const PaintMesh& mesh);

    int width() const { return width_; }
    int height() const { return height_; }
    // Finishes queued dabs first (as do the other readers of what paint changes).
    const std::vector<uint8_t>& pixels() const;
    const std::vector<uint8_t>& initialPixels() const { return initial_; }
    const uint8_t* PixelPtr(int x, int y) const { return pixels().data() + (static_cast<size_t>(y) * width_ + x) * 4; }
    size_t mappedTexelCount() const { return map_->cellStart.empty() ? 0 : map_->cellStart.back(); }
    // The texture the renderer draws; its pixels are the painted ones. Null until content.
    const std::shared_ptr<Texture>& texture() const {
        FinishPainting();
        return texture_;
    }

    // Paints one dab; answers the number of texels it changed (0 when deferred: the dab is
    // queued and its count is not known yet).
    int64_t Paint(const PaintBrush& brush);
    // Whether dabs are queued that have not been applied yet.
    bool paintPending() const;
    // Sleeps until every queued dab has been applied (returns at once when none is queued).
    void FinishPainting() const;
    // Restores the initial content (only the part painted since the last clear is copied).
    void Clear();

    // Texels that differ from the initial content; maintained as paint lands.
    int64_t paintedTexels() const {
        FinishPainting();
        return paintedTexels_;
    }
    // Bounding rectangle of every texel changed since the last take; taking resets it.
    // (The render texture keeps its own dirty rectangle, which the renderer takes.)
    const PaintRect& dirtyRect() const {
        FinishPainting();
        return dirty_;
    }
    PaintRect TakeDirtyRect();

    Matrix4 localToWorld() const;
    void SetLocalToWorld(const Matrix4& m) { detachedLocalToWorld_ = m; }

    // Every enabled PaintableTexture in play, in the order they were enabled; painters
    // without targets paint these.
    static const std::vector<PaintableTexture*>& Live();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Dab;
    struct Tally;
    // One loop per shape, mask and blend mode: the texel loop carries no switches.
    template <PaintShape kShape, bool kMasked, PaintBlendMode kMode>
    void PaintCells(const Dab& dab, const uint32_t* cells, size_t count, Tally& tally);
    using CellPainter = void (PaintableTexture::*)(const Dab&, const uint32_t*, size_t, Tally&);
    static CellPainter PickCellPainter(PaintShape shape, bool masked, PaintBlendMode mode);
    // Applies a dab with the object's transform `toWorld`; on the worker when deferred.
    int64_t Apply(const PaintBrush& brush, const Matrix4& toWorld);
    // Points the render texture's FinishWrites at this texture's queue, or at nothing.
    void HookTexture(bool on);
    void Grow(PaintRect& r, int x0, int y0, int x1, int y1);
    void ClearMap();
    void MarkChanged(const PaintRect& r);
    // Works out initialLow_/initialHigh_ once per content.
    void FindInitialRange();
    std::vector<uint8_t>& px() { return texture_->pixels(); }

    int width_ = 0, height_ = 0;
    std::shared_ptr<Texture> texture_;   // pixels in use
    std::vector<uint8_t> initial_;
    // 1 where a texel differs from the initial content: a byte, not a bit, so threads
    // painting neighbouring cells never share a word.
    std::vector<uint8_t> painted_;
    // The lowest and highest value of each channel over the initial content, once a dab has
    // asked: a blended texel with a channel outside them cannot be back at its initial value,
    // so its initial content need not be read (on an opaque shell, no erased texel is).
    bool initialRangeKnown_ = false;
    uint8_t initialLow_[4] = {}, initialHigh_[4] = {};
    // Where each texel lies on the mesh, by grid cell; shared by every texture that wears
    // the same mesh at the same size, never changed once built.
    std::shared_ptr<const PositionMap> map_ = std::make_shared<const PositionMap>();
    int64_t paintedTexels_ = 0;
    PaintRect dirty_;
    PaintRect touchedSinceClear_;
    Matrix4 detachedLocalToWorld_{1.0f};
    bool live_ = false;
    uint64_t lastDab_ = 0;  // the paint worker's ticket of the last dab queued, 0 for none
};

}  // namespace engine
