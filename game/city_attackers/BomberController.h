// The city's bomber: it crosses the city in a straight line at height 30 over the tapped
// point and, once it is within 10 units (horizontally) of the target, drops a stick of five
// bombs from its bay a quarter of a second apart. It goes back to the pool at the far end of
// the line, whether or not the stick is done.
//
//   bomber->StartFly(hit);   // right after the pool hands it out
//
// Template: a descendant "firepoint" (the bay the bombs leave from); an Animator whose second
// layer has "OpenBay" and "CloseBay" states swings the bay doors. The doors open a little
// before the drop and close after the last bomb. The first bomb leaves
// SecondsToFirstBomb(target) after StartFly.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace Urbivex {

class BomberController : public BaseWeaponController {
public:
    float speed = 16;
    engine::TemplateRef bombPrefab;
    engine::Transform* trFirepoint = nullptr;
    engine::Vector3 targetPos{0.0f};

    static constexpr float kHeight = 30;
    static constexpr float kDropRange = 10;
    static constexpr int kBombs = 5;
    static constexpr float kBombInterval = 0.25f;
    // The doors start to open this far (horizontally) from where the first bomb leaves.
    static constexpr float kDoorLead = 8;

    void StartFly(engine::Vector3 _targetPos);
    engine::Routine ieFallingBomb();
    // Seconds from StartFly to the first bomb; negative when the target is too far out.
    float SecondsToFirstBomb(const engine::Vector3& target) const;
    // Bombs dropped since the last StartFly.
    int bombsDropped() const { return bombsDropped_; }

    void Awake() override;
    void OnDisable() override;

private:
    engine::Animator* animator_ = nullptr;
    int bombsDropped_ = 0;
};

}  // namespace Urbivex
