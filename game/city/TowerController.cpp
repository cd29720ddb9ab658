/*
 * Builds a tower as a stack of child pieces, with an optional ground piece, a floor, a random
 * number of mid pieces and a roof, and draws a new height at a city reset. Pieces are found by
 * their child index, so the order ground, floor, mids, roof must hold whenever Mid or Roof is
 * called. Positions come from the box colliders of the templates, not from the placed pieces. A
 * reset reuses the mids already built, hiding the surplus or adding what is lacking.
 */
#include "game/city/TowerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"

using engine::Transform;
using engine::Vector3;

namespace {

// A template without a box is logged, and its height and offset then count as 0, so the stack
// closes up instead of failing.
const engine::BoxCollider* TemplateBox(const engine::Template* piece) {
    if (!piece) return nullptr;
    const auto* box = piece->root().GetComponent<engine::BoxCollider>();
    if (!box) engine::Log::WarnOnce("tower box:" + piece->path(), "tower piece '{}' has no box collider", piece->path());
    return box;
}

GroupFractionController* Piece(Transform* t) { return t ? t->gameObject()->GetComponent<GroupFractionController>() : nullptr; }

}  // namespace

float TowerController::Height(const engine::Template* piece) {
    const auto* box = TemplateBox(piece);
    return box ? piece->root().transform().localScale().y * box->size.y : 0.0f;
}

float TowerController::CenterOffset(const engine::Template* piece) {
    const auto* box = TemplateBox(piece);
    return box ? piece->root().transform().localScale().y * box->center.y : 0.0f;
}

void TowerController::Awake() {
    groundFloorPrefab = nullptr;
    const std::string base = "Towers/" + tower_name + "/";
    roofPrefab = engine::Template::Load(base + "roof_tower");
    midPrefab = engine::Template::Load(base + "mid_tower");
    floorPrefab = engine::Template::Load(base + "floor_tower");
    ready_ = roofPrefab && midPrefab && floorPrefab;
    if (!ready_) {
        engine::Log::Error("tower '{}': style '{}' lacks a piece template", gameObject()->name, tower_name);
        return;
    }
    GenerateTower();
    // Done once the whole stack stands in its final place: a piece's RestartGame returns it to the
    // pose recorded here.
    for (Transform* child : transform()->children())
        if (GroupFractionController* piece = Piece(child)) {
            piece->ResetDefaultPos();
            piece->ScanLocalTransformChild();
        }
}

void TowerController::OnEnable() {
    SubscribeCityReset(this, [this] { ResetTower(); });
}

void TowerController::OnDisable() { UnsubscribeCityReset(this); }

// The new piece is expected as the last child, so the order of the calls sets the indices that Mid
// and Roof use.
Transform* TowerController::Place(const engine::Template* prefab, const Vector3& localPos) {
    engine::GameObject* obj = world()->Instantiate(*prefab, transform()->position(), engine::math::identity);
    Transform& t = obj->transform();
    t.SetParent(transform(), true);
    t.SetLocalRotation(engine::math::identity);
    t.SetLocalPosition(localPos);
    return &t;
}

float TowerController::GroundHeight() const { return isGroundFloor ? Height(groundFloorPrefab) : 0.0f; }

// Puts the centre of the box, not the pivot, in the middle of slot j. With no ground, a floor 4
// high, mids 3 high and an offset of 0.5, j = 1 gives 4 + 4.5 - 0.5 = 8, and the box spans 7 to
// 10.
Vector3 TowerController::MidPosition(int j) const {
    const float hm = Height(midPrefab);
    return Vector3(0, GroundHeight() + Height(floorPrefab) + (static_cast<float>(j) + 0.5f) * hm - CenterOffset(midPrefab), 0);
}

void TowerController::GenerateTower() {
    if (isGroundFloor) {
        groundFloorPrefab = engine::Template::Load("Towers/" + tower_name + "/ground_tower");
        if (!groundFloorPrefab) {
            engine::Log::Error("tower '{}': style '{}' has no ground piece", gameObject()->name, tower_name);
            ready_ = false;
            return;
        }
        Place(groundFloorPrefab, Vector3(0.0f));
    }
    Place(floorPrefab, Vector3(0, GroundHeight(), 0));
    const int n = engine::Random::Range(minFloor, maxFloor);
    for (int j = 0; j < n; ++j) Place(midPrefab, MidPosition(j));
    midCount_ = std::max(0, n);
    // The position is a placeholder: the roof must exist as the last child before PutRoofOnTop can
    // find and move it.
    Place(roofPrefab, Vector3(0.0f));
    PutRoofOnTop(midCount_);
}

// The last child is the roof and is kept out. With a ground piece and 3 mids there are 6 children:
// the mids are 2 to 4, and Mid(3) gives null.
Transform* TowerController::Mid(int j) const {
    const int first = isGroundFloor ? 2 : 1;
    const int index = first + j;
    return index < transform()->childCount() - 1 ? transform()->GetChild(index) : nullptr;
}

Transform* TowerController::Roof() const {
    const int n = transform()->childCount();
    return n > 0 ? transform()->GetChild(n - 1) : nullptr;
}

void TowerController::PutRoofOnTop(int shownMids) {
    Transform* roof = Roof();
    if (!roof) return;
    Transform* below = shownMids > 0 ? Mid(shownMids - 1) : transform()->GetChild(isGroundFloor ? 1 : 0);
    if (!below) return;
    const float hm = Height(midPrefab), hr = Height(roofPrefab);
    // Goes from the lower pivot up to the top of its box, then to the roof's pivot. A mid at 8
    // with height 3 and offset 0.5 ends at 10; a roof 2 high with no offset goes to 11.
    roof->SetLocalPosition(below->localPosition() +
                           Vector3(0, hm / 2 + CenterOffset(midPrefab) + hr / 2 - CenterOffset(roofPrefab), 0));
}

void TowerController::ResetTower() {
    if (!ready_) return;
    const int k = engine::Random::Range(minFloor, maxFloor);
    // Brings back what an earlier reset hid, so the steps below start from midCount_ shown mids.
    for (Transform* child : transform()->children())
        if (!child->gameObject()->activeSelf()) child->gameObject()->SetActive(true);
    const int m = midCount_;
    if (k > m) {
        for (int j = m; j < k; ++j) {
            // Place puts the piece after the roof. With a floor, 3 mids and a roof, it arrives at
            // index 5 and moves to 4, which pushes the roof back to 5.
            Transform* t = Place(midPrefab, MidPosition(j));
            // Just after the current top mid piece, so the roof stays last.
            t->SetSiblingIndex(transform()->childCount() - 2);
            if (GroupFractionController* piece = Piece(t)) piece->ScanLocalTransformChild();
        }
        midCount_ = k;
    } else if (k < m) {
        // midCount_ keeps counting the hidden mids, since they still take up child indices before
        // the roof.
        for (int j = k; j < m; ++j)
            if (Transform* t = Mid(j)) t->gameObject()->SetActive(false);
    }
    PutRoofOnTop(std::max(0, k));
    // Comes after the roof has moved, because collision damage grows by 111 per unit of distance
    // from the default position: one left 3 units off would add 333, above the default limit of
    // 250.
    for (Transform* child : transform()->children())
        if (child->gameObject()->activeSelf())
            if (GroupFractionController* piece = Piece(child)) piece->ResetDefaultPos();
}

// Counts by active state, so a broken storey still counts while its object is active.
int TowerController::ActiveMidCount() const {
    int shown = 0;
    for (int j = 0; j < midCount_; ++j)
        if (Transform* t = Mid(j); t && t->gameObject()->activeSelf()) ++shown;
    return shown;
}
