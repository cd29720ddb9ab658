/*
 * Keeps the objects below the root canvases as a flat array in which a parent comes before its
 * children, and runs input and drawing from it. Phase::Input hit-tests the kept layout and moves
 * button and scroll state along; Phase::Animation lays out, notes the frame number and appends the
 * quads. LayoutNode fills drawList_ and shown_, which Draw reads forwards and RaycastAt backwards,
 * so the graphic drawn last is hit first. The nodes hold raw pointers, which is why Layout calls
 * RefreshTree before it touches them.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
namespace {

Color Mul(Color a, Color b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

// Sibling indices from the root down: hierarchy order as a sortable key.
std::vector<int> HierarchyKey(const GameObject& obj, const World& world) {
    std::vector<int> key;
    const Transform* t = &obj.transform();
    for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
    const auto& roots = world.rootObjects();
    // Child 3 of child 0 of root 2 ends up as {2, 0, 3} once reversed. Vectors compare element by
    // element, so a parent sorts before its descendants and a subtree stays together.
    key.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), t->gameObject()) - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

// Expects the corners as lower left, lower right, upper right, upper left. The comparisons are
// exact, so a rotated, mirrored or zero-sized quad gives false.
bool IsAxisAlignedRect(const OverlayQuad& q) {
    return q.corners[0].y == q.corners[1].y && q.corners[1].x == q.corners[2].x && q.corners[2].y == q.corners[3].y &&
           q.corners[3].x == q.corners[0].x && q.corners[0].x < q.corners[1].x && q.corners[0].y < q.corners[3].y;
}

// Cuts quads to `clip`; rectangles are trimmed with their uvs, other shapes kept or dropped whole.
void ClipQuads(std::vector<OverlayQuad>& quads, size_t from, const UIRect& clip) {
    // w is where the next surviving quad goes; quads before `from` belong to other graphics and
    // stay untouched.
    size_t w = from;
    for (size_t i = from; i < quads.size(); ++i) {
        OverlayQuad& q = quads[i];
        Vector2 lo = q.corners[0], hi = q.corners[0];
        for (const Vector2& c : q.corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
        if (hi.x <= clip.min.x || lo.x >= clip.max.x || hi.y <= clip.min.y || lo.y >= clip.max.y) continue;
        if (IsAxisAlignedRect(q) && (lo.x < clip.min.x || lo.y < clip.min.y || hi.x > clip.max.x || hi.y > clip.max.y)) {
            const Vector2 nlo = glm::max(lo, clip.min), nhi = glm::min(hi, clip.max);
            const Vector2 uvLo = q.uv[0], uvHi = q.uv[2];
            // Maps a position to its share of the uv range: a quad from x 0 to 100 with u 0 to 1,
            // cut at x 25, starts at u 0.25. hi - lo is above zero on both axes because
            // IsAxisAlignedRect demands it.
            auto uvAt = [&](Vector2 p) { return uvLo + (uvHi - uvLo) * ((p - lo) / (hi - lo)); };
            const Vector2 a = uvAt(nlo), b = uvAt(nhi);
            q.corners[0] = nlo, q.corners[1] = {nhi.x, nlo.y}, q.corners[2] = nhi, q.corners[3] = {nlo.x, nhi.y};
            q.uv[0] = a, q.uv[1] = {b.x, a.y}, q.uv[2] = b, q.uv[3] = {a.x, b.y};
            // A trimmed quad can be too small for its old radius: one cut to 40 by 10 keeps at
            // most 5.
            q.cornerRadius = std::min(q.cornerRadius, std::min(nhi.x - nlo.x, nhi.y - nlo.y) * 0.5f);
        }
        if (w != i) quads[w] = std::move(q);
        ++w;
    }
    quads.resize(w);
}

}  // namespace

UISystem::UISystem(World& world) : WorldService(world) {
    // Animators pose the UI in Phase::Animation; make sure they run before we draw.
    world.Service<AnimatorSystem>();
    world.Service<Overlay2D>();
    world.Subscribe(Phase::Input, this);
    world.Subscribe(Phase::Animation, this);
}

UISystem::~UISystem() { world().Unsubscribe(this); }

// One percent of the screen height, so 19.2 pixels at a height of 1920, but not below 10.
float UISystem::DragThreshold() { return std::max(10.0f, static_cast<float>(Screen::height()) * 0.01f); }

void UISystem::AddCanvas(Canvas* canvas) {
    Ref<Canvas> ref(canvas);
    // The version moves only when the list does, so adding a canvas twice does not make
    // RefreshTree compare the tree again.
    if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end()) canvases_.push_back(ref), ++canvasesVersion_;
}

// std::erase returns how many entries it removed, so an unknown canvas leaves the version as it
// was.
void UISystem::RemoveCanvas(Canvas* canvas) { canvasesVersion_ += std::erase(canvases_, Ref<Canvas>(canvas)); }

std::vector<Canvas*> UISystem::SortedCanvases() const {
    struct Entry {
        Canvas* canvas;
        std::vector<int> key;
    };
    std::vector<Entry> list;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // A canvas inside another canvas is part of that canvas's tree.
        const Transform* parent = c->transform()->parent();
        if (parent && parent->gameObject()->GetComponentInParent<Canvas>()) continue;
        list.push_back({c, HierarchyKey(*c->gameObject(), world())});
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        // Lower sortingOrder draws first; equal orders fall back to the place in the hierarchy.
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    for (const Entry& e : list) out.push_back(e.canvas);
    return out;
}

bool UISystem::RefreshTree() {
    const uint64_t version = world().hierarchyVersion();
    bool same = version == laidOutVersion_ && canvasesVersion_ == treeCanvasesVersion_;
    // A canvas's sortingOrder is a plain field: a change moves it in the draw order.
    for (const RootCanvas& r : roots_) same = same && r.canvas->sortingOrder == r.sortingOrder;
    // The cheap way out: no walk while both versions and each sortingOrder are unchanged.
    if (same) return false;

    // Something changed somewhere: the same canvases in the same order, and below each one
    // whose subtree changed, the same objects and components?
    const std::vector<Canvas*> sorted = SortedCanvases();
    bool match = sorted.size() == roots_.size();
    uint32_t index = 0;
    for (size_t i = 0; match && i < sorted.size(); ++i) {
        RootCanvas& r = roots_[i];
        const GameObject* obj = sorted[i]->gameObject();
        // The id is compared as well as the pointer, since a new canvas may sit at a destroyed
        // one's address. An equal subtreeVersion spares the TreeMatches walk; otherwise the walk
        // decides.
        match = sorted[i] == r.canvas && sorted[i]->GetId() == r.id && sorted[i]->sortingOrder == r.sortingOrder &&
                index < nodes_.size() && (obj->subtreeVersion() == r.subtreeVersion || TreeMatches(index, obj));
        r.subtreeVersion = obj->subtreeVersion();
        if (match) index = nodes_[index].end;
    }
    match = match && index == nodes_.size();
    // Stored before the early return too, so a canvas change that left the tree equal is not
    // compared again on the next layout.
    treeCanvasesVersion_ = canvasesVersion_;
    if (match) return false;

    roots_.clear();
    nodes_.clear();
    drawList_.clear();
    for (Canvas* canvas : sorted) {
        roots_.push_back({canvas, canvas->GetId(), canvas->sortingOrder, canvas->gameObject()->subtreeVersion()});
        BuildNode(*canvas->gameObject(), true);
    }
    return true;
}

// Whether the kept subtree at `index` still is `obj`'s: the same objects (by id, which is
// never reused), children in the same order, and components unchanged.
bool UISystem::TreeMatches(uint32_t index, const GameObject* obj) const {
    const Node& n = nodes_[index];
    if (obj != n.obj || obj->GetId() != n.id || obj->componentsVersion() != n.componentsVersion) return false;
    // Children are found by jumping from one subtree's end to the next. Reaching n.end too early
    // means a child was added, and stopping short of it means one is gone.
    uint32_t child = index + 1;
    for (const Transform* c : obj->transform().children()) {
        if (child >= n.end || !TreeMatches(child, c->gameObject())) return false;
        child = nodes_[child].end;
    }
    return child == n.end;
}

void UISystem::BuildNode(GameObject& obj, bool canvasRoot) {
    // Inactive objects get nodes as well, so LayoutNode can skip them by their end.
    const auto index = static_cast<uint32_t>(nodes_.size());
    Node n{};
    n.obj = &obj;
    n.id = obj.GetId();
    n.componentsVersion = obj.componentsVersion();
    n.rect = obj.GetComponent<RectTransform>();
    n.button = obj.GetComponent<Button>();
    n.grid = obj.GetComponent<GridLayoutGroup>();
    n.fitter = obj.GetComponent<ContentSizeFitter>();
    n.group = obj.GetComponent<CanvasGroup>();
    n.mask = obj.GetComponent<RectMask2D>();
    n.canvasRoot = canvasRoot;
    // The object's own graphics are appended before the recursion, so they form one unbroken range
    // and draw beneath those of its children.
    n.firstDrawn = static_cast<uint32_t>(drawList_.size());
    if (obj.GetComponent<Graphic>())  // most objects have none: no cast per component
        for (const auto& c : obj.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get())) {
                Drawn d;
                d.graphic = g;
                drawList_.push_back(d);
            }
    n.ownDrawnEnd = static_cast<uint32_t>(drawList_.size());
    nodes_.push_back(n);
    for (Transform* child : obj.transform().children()) BuildNode(*child->gameObject(), false);
    // Known only after the recursion, and written through the index because push_back may have
    // moved the array.
    nodes_[index].end = static_cast<uint32_t>(nodes_.size());
}

void UISystem::ForgetLayout() {
    roots_.clear();
    nodes_.clear();
    drawList_.clear();
    // Holds indices into drawList_, so the two have to be emptied together.
    shown_.clear();
    laidOutVersion_ = 0;
    laidOutFrame_ = -1;
}

void UISystem::Layout() {
    // Stamped into the RectTransforms recomputed in this pass; reused ones keep their older stamp.
    ++stamp_;
    const bool rebuilt = RefreshTree();
    const float ppu = Canvas::ScaleFactor();
    const UIRect screen{{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
    // A new screen size or scale moves everything.
    const bool relayAll = rebuilt || screen.max != laidOutScreen_ || ppu != laidOutScale_;
    shown_.clear();
    relaidCount_ = 0;
    uint32_t index = 0;
    for (const RootCanvas& r : roots_) {
        Frame root;
        root.origin = {0, 0};
        root.scale = {1, 1};
        // Layout works in canvas units from here down and multiplies by ppu for pixels, whereas
        // clip is in pixels from the start.
        root.parentRect = {{0, 0}, Canvas::ReferenceSize()};
        root.clip = screen;
        root.layer = r.sortingOrder;
        index = LayoutNode(index, root, Groups{}, ppu, relayAll);
    }
    laidOutVersion_ = world().hierarchyVersion();
    laidOutScreen_ = screen.max;
    laidOutScale_ = ppu;
    laidOutFrame_ = -1;  // set by the Animation phase, whose layout the next frame may reuse
}

// Lays out one subtree and returns the index just past it, which is the caller's next sibling.
// Rects are computed only when `relay` is true, but tints, flags, shown_ and the grid are handled
// on each visit.
uint32_t UISystem::LayoutNode(uint32_t index, const Frame& parent, const Groups& parentGroups, float ppu, bool parentRelaid) {
    Node& n = nodes_[index];
    GameObject& obj = *n.obj;
    if (!obj.activeSelf()) {
        // Marking this node is enough: when it is laid out again, it passes relay down to its
        // children.
        n.laid = false;  // laid out afresh when it shows again: its parent may have moved meanwhile
        return n.end;
    }
    RectTransform* rt = n.rect;
    const GridLayoutGroup* grid = n.grid && n.grid->enabled() ? n.grid : nullptr;
    Button* button = n.button && n.button->enabled() ? n.button : nullptr;

    // The fitter sizes the element to its grid before the element's inputs are read.
    if (rt && !n.canvasRoot && grid && n.fitter && n.fitter->enabled()) {
        const UIRect& pr = parent.parentRect;
        const Vector2 aMin = pr.min + pr.size() * rt->anchorMin;
        const Vector2 aMax = pr.min + pr.size() * rt->anchorMax;
        int count = 0;
        // Steps over whole subtrees, so only direct children count, and of those only active ones
        // with a RectTransform.
        for (uint32_t c = index + 1; c < n.end; c = nodes_[c].end) count += nodes_[c].obj->activeSelf() && nodes_[c].rect;
        const Vector2 want = grid->PreferredSize(count, aMax - aMin + rt->sizeDelta);
        // Solves size = anchor span + sizeDelta for sizeDelta: a wanted width of 300 across a span
        // of 200 gives 100. Since this comes before the inputs are read, a changed child count
        // shows up as a changed input.
        if (n.fitter->horizontalFit) rt->sizeDelta.x = want.x - (aMax.x - aMin.x);
        if (n.fitter->verticalFit) rt->sizeDelta.y = want.y - (aMax.y - aMin.y);
    }

    Inputs in;
    if (rt) {
        in.anchorMin = rt->anchorMin;
        in.anchorMax = rt->anchorMax;
        in.pivot = rt->pivot;
        in.anchoredPosition = rt->anchoredPosition;
        in.sizeDelta = rt->sizeDelta;
        in.scale = {obj.transform().localScale().x, obj.transform().localScale().y};
        // Part of the inputs, so pressing or releasing a button lays out its subtree again.
        if (button && button->pressed_ && button->interactable) in.scale *= button->pressedScale;
    }
    in.masks = n.mask && n.mask->enabled();

    const bool relay = parentRelaid || !n.laid || !(in == n.inputs);
    if (relay) {
        ++relaidCount_;
        Frame f = parent;
        // The parent's rect in pixels, which stands when the object has no RectTransform; its
        // children then also get the parent's frame unchanged.
        UIRect pixels{parent.origin + parent.scale * parent.parentRect.min, parent.origin + parent.scale * parent.parentRect.max};
        pixels = {pixels.min * ppu, pixels.max * ppu};
        if (rt) {
            const UIRect& pr = parent.parentRect;
            UIRect rect;
            if (n.canvasRoot) {
                rect = pr;  // a canvas always covers the screen
            } else {
                // On one axis: parent 0 to 1000, both anchors 0.5, pivot 0.5, position 100 and
                // sizeDelta 200 give aMin and aMax 500, size 200, pivotPos 600 and a rect from 500
                // to 700.
                const Vector2 aMin = pr.min + pr.size() * in.anchorMin;
                const Vector2 aMax = pr.min + pr.size() * in.anchorMax;
                const Vector2 size = aMax - aMin + in.sizeDelta;
                const Vector2 pivotPos = aMin + (aMax - aMin) * in.pivot + in.anchoredPosition;
                rect = {pivotPos - size * in.pivot, pivotPos + size * (Vector2(1) - in.pivot)};
            }
            const Vector2 pivotPos = rect.min + rect.size() * in.pivot;
            const Vector2 s = in.scale;
            // A layout point p lands at origin + scale * p, and this origin keeps the pivot in
            // place. With pivot 600, scale 0.9 and an unscaled parent it is 60: 600 maps to 60 +
            // 540 = 600, and the edge at 500 to 510.
            f.origin = parent.origin + parent.scale * (pivotPos - s * pivotPos);
            f.scale = parent.scale * s;
            f.parentRect = rect;
            UIRect canvasRect{f.origin + f.scale * rect.min, f.origin + f.scale * rect.max};
            // A negative scale swaps the two corners, so they are put back in order before
            // anything intersects them.
            canvasRect = {glm::min(canvasRect.min, canvasRect.max), glm::max(canvasRect.min, canvasRect.max)};
            pixels = {canvasRect.min * ppu, canvasRect.max * ppu};
            rt->canvasRect_ = canvasRect;
            rt->pixelRect_ = pixels;
            rt->clipRect_ = pixels.Intersect(parent.clip);
            rt->layoutSize_ = rect.size();
            rt->origin_ = f.origin;
            rt->scale_ = f.scale;
            rt->layoutRect_ = rect;
            rt->anchoredAtLayout_ = in.anchoredPosition;
            rt->layoutStamp_ = stamp_;
        }
        const UIRect clip = pixels.Intersect(parent.clip);
        for (uint32_t i = n.firstDrawn; i < n.ownDrawnEnd; ++i) {
            Drawn& d = drawList_[i];
            d.pixels = pixels;
            d.clip = clip;
            d.mask = parent.clip;
            // The absolute value keeps the size positive for a flipped element.
            d.pixelsPerUnit = ppu * std::abs(f.scale.y);
            d.layer = f.layer;
        }
        // Done after the graphics above took parent.clip, so a mask cuts the quads of its
        // descendants but not those of its own object.
        if (in.masks) f.clip = f.clip.Intersect(pixels);
        n.inputs = in;
        n.frame = f;
        n.laid = true;
    }
    // Tints and pointer flags follow the groups, a button's state and the graphics' own
    // switches, which change without moving anything: they are set every layout.
    Groups g = parentGroups;
    if (const CanvasGroup* group = n.group; group && group->enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25. The two flags can only be switched
        // off on the way down.
        g.alpha *= group->alpha;
        g.interactable = g.interactable && group->interactable;
        g.raycast = g.raycast && group->blocksRaycasts;
    }
    // Holds the frame from an earlier layout when nothing was recomputed above.
    const Frame& f = n.frame;
    Color buttonTint(1, 1, 1, 1);
    if (button) buttonTint = g.interactable ? button->CurrentTint() : button->disabledColor;
    for (uint32_t i = n.firstDrawn; i < n.ownDrawnEnd; ++i) {
        Drawn& d = drawList_[i];
        if (!d.graphic->enabled()) continue;
        shown_.push_back(i);
        // The button's colour reaches only graphics on the button's own object; graphics on child
        // objects take the group alpha alone.
        d.tint = button ? Mul(Color(1, 1, 1, g.alpha), buttonTint) : Color(1, 1, 1, g.alpha);
        d.raycast = g.raycast && d.graphic->raycastTarget;
        d.interactable = g.interactable;
    }
    // Comes before the children are visited, so that anything it writes to their RectTransforms is
    // read as their inputs in this same pass.
    if (grid) grid->Arrange(f.parentRect.size());
    for (uint32_t c = index + 1; c < n.end;) c = LayoutNode(c, f, g, ppu, relay);
    return n.end;
}

Graphic* UISystem::RaycastAt(Vector2 pixel) const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        const Drawn& d = drawList_[*it];
        if (!d.raycast || !d.clip.Contains(pixel)) continue;
        // Asked again because shown_ dates from the last layout and the graphic may have been
        // switched off since.
        if (!d.graphic->IsAlive() || !d.graphic->isActiveAndEnabled()) continue;
        return d.graphic;
    }
    return nullptr;
}

const UISystem::Drawn* UISystem::FindDrawn(const Graphic* g) const {
    for (uint32_t i : shown_)
        if (drawList_[i].graphic == g) return &drawList_[i];
    return nullptr;
}

Button* UISystem::ButtonOf(const Graphic* g) const {
    if (!g) return nullptr;
    // Starts at the graphic's own object and climbs, so a label inside a button finds that button.
    // Disabled buttons are passed over.
    for (const Transform* t = &g->gameObject()->transform(); t; t = t->parent()) {
        if (auto* b = t->gameObject()->GetComponent<Button>(); b && b->enabled()) return b;
        if (t->gameObject()->GetComponent<Canvas>() && !t->parent()) break;
    }
    return nullptr;
}

ScrollRect* UISystem::ScrollOf(const Graphic* g) const {
    if (!g) return nullptr;
    for (const Transform* t = &g->gameObject()->transform(); t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<ScrollRect>(); s && s->enabled()) return s;
    return nullptr;
}

GameObject* UISystem::ControlOf(const Graphic* g) const {
    if (!g) return nullptr;
    // The whole chain of parents is searched for a Button before a ScrollRect is considered.
    if (Button* b = ButtonOf(g)) return b->gameObject();
    if (ScrollRect* s = ScrollOf(g)) return s->gameObject();
    if (g->blocksPointer) return g->gameObject();
    return nullptr;
}

void UISystem::HandlePointer() {
    Input& in = world().input;
    // Reusable only if the Animation phase of the previous frame made it: laidOutFrame_ 41 serves
    // frame 42. Layout() called from elsewhere leaves -1, which fails here.
    const bool current = laidOutFrame_ >= 0 && laidOutFrame_ + 1 == static_cast<int64_t>(world().time.frameCount) &&
                         laidOutVersion_ == world().hierarchyVersion() &&
                         laidOutScreen_ == Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) &&
                         laidOutScale_ == Canvas::ScaleFactor();
    if (!current) Layout();
    Graphic* hit = RaycastAt(in.pointerPosition);
    in.overUI = ControlOf(hit) != nullptr;
    Button* under = ButtonOf(hit);
    const Drawn* hitInfo = hit ? FindDrawn(hit) : nullptr;
    // Takes the group flag from the hit graphic and the switch from the button, and needs both.
    const bool hitInteractable = hitInfo && hitInfo->interactable && under && under->interactable;

    if (in.pointerDown) {
        if (Button* old = pressed_.Get()) old->pressed_ = false;
        pressed_.Reset();
        dragging_.Reset();
        if (hitInteractable) pressed_ = under;
        // Set alongside pressed_, since a press on a button in a scroll area may still turn into
        // either a click or a drag.
        dragCandidate_ = ScrollOf(hit);
        pressPos_ = in.pointerPosition;
    }
    // The release frame counts too, so a quick flick that crosses the threshold only then begins,
    // moves and ends its drag in this one call instead of clicking.
    const bool active = in.pointerHeld || in.pointerUp;
    if (active && !dragging_ && dragCandidate_ && glm::length(in.pointerPosition - pressPos_) > DragThreshold()) {
        dragging_ = dragCandidate_;
        dragging_->BeginDrag(pressPos_);
        if (Button* b = pressed_.Get()) b->pressed_ = false;
        pressed_.Reset();  // a drag is no click
    }
    if (ScrollRect* s = dragging_.Get(); s && active) s->Drag(in.pointerPosition);
    // The held look goes away when the pointer slides off the button and returns when it slides
    // back, while pressed_ itself stays set.
    if (Button* b = pressed_.Get()) b->pressed_ = in.pointerHeld && under == b;

    if (in.pointerUp || !in.pointerHeld) {
        Button* b = pressed_.Get();
        // The release has to land on the button that took the press. A pointer that is no longer
        // held without a release ends the gesture with no click.
        const bool click = in.pointerUp && b && under == b && hitInteractable && b->isActiveAndEnabled();
        if (b) b->pressed_ = false;
        if (ScrollRect* s = dragging_.Get()) s->EndDrag();
        pressed_.Reset();
        dragging_.Reset();
        dragCandidate_.Reset();
        // Invoked last, when the gesture is already cleared, so a handler that changes the UI
        // meets no half-finished press or drag.
        if (click) b->onClick.Invoke();
    }
}

void UISystem::Draw(std::vector<OverlayQuad>& out) const {
    const UIRect screen{{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
    for (uint32_t i : shown_) {
        const Drawn& d = drawList_[i];
        if (!d.graphic->IsAlive() || !d.graphic->isActiveAndEnabled() || d.clip.empty()) continue;
        const size_t before = out.size();
        d.graphic->Draw({d.pixels, d.tint, d.pixelsPerUnit, d.layer}, out);
        // Only the quads this graphic just appended are cut. A mask equal to the screen means no
        // ancestor narrowed it, and the work is skipped.
        if (d.mask != screen) ClipQuads(out, before, d.mask);
    }
}

void UISystem::OnPhase(Phase phase) {
    if (phase == Phase::Input) {
        HandlePointer();
    } else if (phase == Phase::Animation) {
        Layout();
        // Has to follow Layout(), which resets it to -1.
        laidOutFrame_ = static_cast<int64_t>(world().time.frameCount);
        Draw(world().Service<Overlay2D>().mutableQuads());
    }
}

}  // namespace engine
