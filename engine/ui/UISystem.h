// Lays out, hit-tests and draws every active Canvas of a world. In Phase::Animation (after
// animators have posed the UI) it lays the canvases out and pushes the quads into Overlay2D.
// In Phase::Input it hit-tests that layout (what the player sees), finding the topmost
// raycast target under the pointer, sets world.input.overUI and turns presses and releases
// into button clicks and scroll drags; it lays out again first only when the screen or the
// hierarchy changed since (objects made, destroyed, switched on or off, re-ordered), so a
// frame lays its UI out once. Rect fields written between two frames show in the next
// frame's hit-test only after a Layout() call.
//
// The laid-out tree is kept between frames. Each element remembers the inputs it was laid
// out from (its RectTransform's anchors, pivot, position and size, its scale, its canvas
// group and mask) and the rects it got; a layout recomputes an element only when those
// inputs differ or its parent was recomputed, and reuses the rest. The tree itself (which
// objects, which components) is rebuilt only when the UI's part of the hierarchy changed:
// the world's hierarchyVersion says something changed somewhere, a canvas object's
// subtreeVersion whether it was below that canvas, and a walk comparing object ids,
// children and component versions whether the kept nodes still fit.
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
class ContentSizeFitter;
class GameObject;
class Graphic;
class GridLayoutGroup;
class RectMask2D;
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

    // Brings every rect of every active canvas up to date for the current screen size,
    // recomputing the elements whose inputs changed since the last layout.
    void Layout();
    // Drops the kept tree and rects: the next Layout() builds and computes everything
    // afresh, as the first one did (to check the kept layout against a fresh one).
    void ForgetLayout();
    // Topmost raycast target under a pixel position (after Layout), or null.
    Graphic* RaycastAt(Vector2 pixel) const;
    // The control a hit graphic belongs to: the nearest Button or ScrollRect at or above it,
    // or the graphic's own object when it blocks the pointer; null when it is no control.
    GameObject* ControlOf(const Graphic* g) const;
    // Appends the quads of every active canvas (after Layout).
    void Draw(std::vector<OverlayQuad>& out) const;

    // Pixels a press has to travel before it becomes a drag.
    static float DragThreshold();
    size_t drawnGraphicCount() const { return shown_.size(); }
    // How many elements the last Layout() recomputed (the others kept their rects).
    size_t relaidNodeCount() const { return relaidCount_; }

private:
    struct Drawn {
        Graphic* graphic = nullptr;
        UIRect pixels;              // element rect
        UIRect clip;                // masks applied
        UIRect mask;                // what the ancestors' masks leave visible
        Color tint{1, 1, 1, 1};
        float pixelsPerUnit = 1;
        int layer = 0;
        bool raycast = false;       // can be hit (raycastTarget, groups allow it)
        bool interactable = false;  // groups allow clicks
    };
    struct Frame {
        Vector2 origin, scale;  // parent's canvas mapping
        UIRect parentRect;      // parent layout space
        UIRect clip;            // pixels
        int layer;
    };
    // What the enclosing CanvasGroups allow, worked out on every layout: a fade or a switch
    // changes no rect, so it re-lays nothing.
    struct Groups {
        float alpha = 1;
        bool raycast = true, interactable = true;
    };
    // What an element's rects and its children's frame are computed from, besides its
    // parent's frame. Equal inputs under an unchanged parent give the same result.
    struct Inputs {
        Vector2 anchorMin{0, 0}, anchorMax{0, 0}, pivot{0, 0}, anchoredPosition{0, 0}, sizeDelta{0, 0};
        Vector2 scale{1, 1};       // the Transform's, times a held button's pressedScale
        bool masks = false;        // an enabled RectMask2D
        bool operator==(const Inputs&) const = default;
    };
    // One object under a canvas, in hierarchy order (a subtree is a contiguous run), with
    // the components layout needs and the result of its last layout.
    struct Node {
        GameObject* obj;
        ObjectId id;
        uint64_t componentsVersion;
        RectTransform* rect;
        Button* button;
        GridLayoutGroup* grid;
        ContentSizeFitter* fitter;
        CanvasGroup* group;
        RectMask2D* mask;
        uint32_t end;                  // one past the subtree's last node
        uint32_t firstDrawn, ownDrawnEnd;  // its own graphics in drawList_
        bool canvasRoot;
        bool laid = false;             // `inputs` and `frame` hold a valid layout
        Inputs inputs;
        Frame frame;                   // what the children are laid out in
    };
    struct RootCanvas {
        Canvas* canvas;
        ObjectId id;
        int sortingOrder;
        uint64_t subtreeVersion;  // its object's, when its nodes were last checked
    };
    // Makes nodes_ and drawList_ describe the current tree; true when they had to be rebuilt.
    bool RefreshTree();
    bool TreeMatches(uint32_t index, const GameObject* obj) const;
    void BuildNode(GameObject& obj, bool canvasRoot);
    uint32_t LayoutNode(uint32_t index, const Frame& parent, const Groups& groups, float ppu, bool parentRelaid);
    void HandlePointer();
    Button* ButtonOf(const Graphic* g) const;
    ScrollRect* ScrollOf(const Graphic* g) const;
    const Drawn* FindDrawn(const Graphic* g) const;

    std::vector<Ref<Canvas>> canvases_;
    uint64_t canvasesVersion_ = 0;  // counts AddCanvas / RemoveCanvas changes
    // The kept tree: root canvases in draw order, their nodes, and every graphic below them.
    std::vector<RootCanvas> roots_;
    std::vector<Node> nodes_;
    std::vector<Drawn> drawList_;
    // The graphics of the last layout that are enabled under active objects, in draw order
    // (indices into drawList_): what is drawn and hit.
    std::vector<uint32_t> shown_;
    uint64_t treeCanvasesVersion_ = 0;  // canvasesVersion_ it was built from
    size_t relaidCount_ = 0;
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
