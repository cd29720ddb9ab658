// A rocket of the SmallRocket salvo. FlyToTarget sends it along a curved path from where it
// was spawned to the aim point: a Catmull-Rom curve through a waypoint 35 % of the way
// there, pushed sideways along the rocket's launch offset by distance / r (r drawn from
// [8, 15]), flown at `speed` with the nose along the path. Its first contact blows a hole
// of radiusHole / radiusSurface, `power` deep (or, on a shield ship, Damage_SmallRocket),
// spawns explosionPrefab and gives the rocket back. A rocket that reaches the end of its
// path untouched flies on toward the point 50 units from the planet centre along its nose
// and is given back there.
//
//   auto* rocket = SimplePool::Spawn(prefabMgr->GetPrefab(PrefabName::SmallRocket), spawn + d, identity);
//   rocket->GetComponent<Orbivex::RocketController>()->FlyToTarget(aim, d);
//
// Template: a Rigidbody (no gravity, not kinematic, so the planet's static colliders report
// the contact) and a small collider; trails and exhaust as wanted.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace Orbivex {

class RocketController : public BaseWeaponController {
public:
    float speed = 12;
    engine::TemplateRef explosionPrefab;
    int power = 1;
    float radiusHole = 0.8f;
    float radiusSurface = 1.0f;

    void FlyToTarget(engine::Vector3 _targetPos, engine::Vector3 _deltaCurve);

    // Where the last FlyToTarget started, its curve's middle waypoint and its end.
    const engine::Vector3& curveWaypoint() const { return waypoint_; }
    const engine::Vector3& curveEnd() const { return end_; }
    const engine::Vector3& launchPoint() const { return from_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void KillTweens();
    engine::Vector3 waypoint_{0.0f};
    engine::Vector3 end_{0.0f};
    engine::Vector3 from_{0.0f};
};

}  // namespace Orbivex
