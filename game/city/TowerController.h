// A tall building of a city map, stacked from the piece templates of its style when the map
// is created: an optional ground piece, a floor piece, a random number of identical mid
// pieces and a roof, bottom to top ("Towers/{style}/ground_tower|floor_tower|mid_tower|
// roof_tower"). Every piece is a breakable building of its own. On every city reset the
// tower draws a new storey count, shows or adds mid pieces to match (surplus ones are
// hidden for later resets, never destroyed) and puts the roof back on top, so the skyline
// changes from one reset to the next.
//
// Stacking uses the piece templates' box colliders: height H = scale y x size y, centre
// offset C = scale y x centre y; mid piece j has its box bottom at G + H(floor) + j H(mid).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Template;
class Transform;
}  // namespace engine

class TowerController : public engine::Component {
public:
    std::string tower_name;
    const engine::Template* roofPrefab = nullptr;
    const engine::Template* midPrefab = nullptr;
    const engine::Template* floorPrefab = nullptr;
    const engine::Template* groundFloorPrefab = nullptr;
    int minFloor = 3;
    int maxFloor = 7;  // excluded
    bool isGroundFloor = false;

    void GenerateTower();
    void ResetTower();

    // The number of mid pieces shown now.
    int ActiveMidCount() const;
    // Template measurements; 0 (logged once) for a template without a box collider.
    static float Height(const engine::Template* piece);
    static float CenterOffset(const engine::Template* piece);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ready_ = false;        // all piece templates present
    int midCount_ = 0;          // mid pieces the tower has, shown or hidden
    engine::Transform* Place(const engine::Template* prefab, const engine::Vector3& localPos);
    engine::Vector3 MidPosition(int j) const;
    float GroundHeight() const;
    void PutRoofOnTop(int shownMids);
    engine::Transform* Roof() const;
    engine::Transform* Mid(int j) const;
};
