// Screen-space quads drawn over the 3D picture: UI canvases, text, the local ad overlay.
// One list per world. It empties itself at the start of every frame (Phase::Input); whoever
// draws in 2D adds its quads later in the frame (Update, Phase::Tweens or Phase::Animation)
// and the renderer draws them after the 3D pass, by `layer` and then in submission order.
// After a frame the list still holds what was drawn, so tests can inspect it.
//
//   auto& overlay = world.Service<Overlay2D>();
//   overlay.Add(OverlayQuad::Rect({10, 10}, {200, 60}, Color(0, 0, 0, 0.5f)));
//   Font::Default().Layout("Play", 40, {24, 28}, Color(1, 1, 1), overlay.mutableQuads());
//
// Overlay colours are display colours (what a colour picker shows): the overlay is drawn on
// the finished, tone-mapped picture, so UI art looks as authored; sRGB textures are shown
// as stored.
// Rounded, soft-edged rectangles: set `cornerRadius` (pixels) and/or `softness` (pixels of
// edge fade); the corners must then form an axis-aligned rectangle and uv spans it. Text
// quads from Font set `sdf`: the texture's alpha is a distance field, sharp at any size.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/WorldService.h"

namespace engine {

class Texture;

struct OverlayQuad {
    Vector2 corners[4];  // pixels, origin bottom-left, counter-clockwise from bottom-left
    Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Color color;
    std::shared_ptr<Texture> texture;  // null = white
    int layer = 0;
    float cornerRadius = 0;  // pixels; rounded rectangle when > 0
    float softness = 0;      // pixels of edge fade (shadows, glows)
    bool sdf = false;        // texture alpha is a signed distance field (text)

    // An axis-aligned rectangle from its bottom-left corner and size.
    static OverlayQuad Rect(Vector2 min, Vector2 size, Color color, std::shared_ptr<Texture> texture = nullptr);
};

class Overlay2D : public WorldService {
public:
    explicit Overlay2D(World& world);
    ~Overlay2D() override;
    void OnPhase(Phase phase) override;

    void Clear() { quads_.clear(); }
    void Add(const OverlayQuad& quad) { quads_.push_back(quad); }
    void Add(OverlayQuad&& quad) { quads_.push_back(std::move(quad)); }
    const std::vector<OverlayQuad>& quads() const { return quads_; }
    std::vector<OverlayQuad>& mutableQuads() { return quads_; }

    // The quads in drawing order: by layer, stable within a layer.
    std::vector<const OverlayQuad*> DrawOrder() const;

private:
    std::vector<OverlayQuad> quads_;
};

}  // namespace engine
