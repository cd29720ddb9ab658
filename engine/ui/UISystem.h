// Lays out, hit-tests and draws every active Canvas of a world. In Phase::Animation (after
// animators have posed the UI) it lays the canvases out and pushes the quads into Overlay2D.
// In Phase::Input it hit-tests that layout (what the player sees), finding the topmost
// raycast target under the pointer, sets world.input.overUI and turns presses and releases
// into button clicks and scroll drags; it lays out again first only when the screen or the
// hierarchy changed since (objects made, destroyed, switched on or off, re-ordered), so a
// frame lays its UI out once. Rect fields written between two frames show in the next
// frame's hit-test only after a Layout() call.
// Created by the first enabled Canvas; game code rarely talks to it directly:
//
//   auto& ui = world.Service<UISystem>();
//   ui.Layout();                                        // rects are current now
//   Graphic* top = ui.RaycastAt({540, 1200});           // what a tap there would hit
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/WorldService.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Button;
class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class ScrollRect;

class UISystem : public WorldService {
public:
    explicit UISystem(World& world);
    ~UISystem() override;
    void OnPhase(Phase phase) override;

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Active canvases, bottom first (the order they draw in).
    std::vector<Canvas*> SortedCanvases() const;

    // Recomputes every rect of every active canvas for the current screen size.
    void Layout();
    // Topmost raycast target under a pixel position (after Layout), or null.
    Graphic* RaycastAt(Vector2 pixel) const;
    // The control a hit graphic belongs to: the nearest Button or ScrollRect at or above it,
    // or the graphic's own object when it blocks the pointer; null when it is no control.
    GameObject* ControlOf(const Graphic* g) const;
    // Appends the quads of every active canvas (after Layout).
    void Draw(std::vector<OverlayQuad>& out) const;

    // Pixels a press has to travel before it becomes a drag.
    static float DragThreshold();
    size_t drawnGraphicCount() const { return drawList_.size(); }

private:
    struct Drawn {
        Graphic* graphic;
        UIRect pixels;      // element rect
        UIRect clip;        // masks applied
        UIRect mask;        // what the ancestors' masks leave visible
        Color tint;
        float pixelsPerUnit;
        int layer;
        bool raycast;       // can be hit (raycastTarget, groups allow it)
        bool interactable;  // groups allow clicks
    };
    struct Frame {
        Vector2 origin, scale;  // parent's canvas mapping
        UIRect parentRect;      // parent layout space
        UIRect clip;            // pixels
        float alpha;
        bool raycast, interactable;
        int layer;
    };
    void LayoutNode(GameObject& obj, const Frame& parent, float ppu, bool canvasRoot);
    void HandlePointer();
    Button* ButtonOf(const Graphic* g) const;
    ScrollRect* ScrollOf(const Graphic* g) const;
    const Drawn* FindDrawn(const Graphic* g) const;

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Drawn> drawList_;
    uint64_t stamp_ = 0;
    // What the last layout was made from, to tell whether the Input phase can reuse it.
    uint64_t laidOutVersion_ = 0;
    int64_t laidOutFrame_ = -1;
    Vector2 laidOutScreen_{0, 0};
    float laidOutScale_ = 0;

    // Pointer gesture in progress.
    Ref<Button> pressed_;
    Ref<ScrollRect> dragCandidate_, dragging_;
    Vector2 pressPos_{0, 0};
    bool wasHeld_ = false;
};

}  // namespace engine
