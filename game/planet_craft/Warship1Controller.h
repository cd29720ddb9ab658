// The gunship: three or four strafing runs over the planet, the first over the tapped
// point and the later ones over nearby random points, each bending in low and climbing out;
// a volley from every gun muzzle whenever its nose points at the planet; then it leaves
// for deep space and goes back to the pool.
//
// The ship does not follow its path itself: an invisible marker "targetMove" is tweened
// along the path and the ship's MissileFollow steers the body after it, which gives smooth,
// slightly lagging curves with the guns turning toward the planet on the way in.
//
//   ship->GetComponent<Orbivex::Warship1Controller>()->StartMove(hit);
//
// Template: a Rigidbody (no gravity) and a MissileFollow on the root; a descendant
// "firepoints" whose children are the muzzles, each facing its direction of fire.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Orbivex {

class MissileFollow;

class Warship1Controller : public BaseWeaponController {
public:
    MissileFollow* movingController = nullptr;
    std::vector<engine::Transform*> trFirePoints;
    // The chase target; not pooled and not parented to the ship.
    engine::Ref<engine::GameObject> trTargetTemp;
    int countAttack = 0;
    engine::TemplateRef bulletPrefab;
    float fireRate = 0.4f;
    // The aim point of the run being flown (10 units from the centre).
    engine::Vector3 aimPoint{0.0f};

    static constexpr float rangeAttack = 12.0f;  // how far ahead the guns look for the planet

    void StartMove(engine::Vector3 targetpos);
    void StartMovingTarget(engine::Vector3 _targetPos);
    engine::Routine ieAttack();

    void Awake() override;
    void OnDisable() override;

private:
    void EndOfRun();
};

}  // namespace Orbivex
