// The city's helicopter: it crosses the city in a straight line at height 28 over the tapped
// point and, from 28 units (horizontally) before the target on, fires thirty volleys, one
// bullet from each gun muzzle per volley, `fireRate` seconds apart. It goes back to the pool
// at the far end of the line, whether or not the volleys are done.
//
//   heli->StartFly(hit);   // right after the pool hands it out
//
// Template: "pointSpawnBullet" names the muzzles (descendants, each firing along its own
// forward axis); an Animator whose second layer has a "Shoot" state flashes them per volley.
// The first volley leaves SecondsToFirstVolley(target) after StartFly.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace Urbivex {

class HelicopterController : public BaseWeaponController {
public:
    engine::TemplateRef bulletPrefab;
    std::vector<engine::Transform*> pointSpawnBullet;
    float fireRate = 0.12f;
    bool isAttacked = false;
    float speed = 14;
    engine::Vector3 targetPos{0.0f};

    // The muzzles' names as the template gives them; looked up when the object is created.
    std::vector<std::string> pointSpawnBulletNames;

    static constexpr float kHeight = 28;
    static constexpr float kAttackRange = 28;
    static constexpr int kVolleys = 30;

    void StartFly(engine::Vector3 _targetPos);
    engine::Routine iaAttack();
    // Seconds from StartFly to the first volley; negative when the target is too far out.
    float SecondsToFirstVolley(const engine::Vector3& target) const;
    // Volleys fired since the last StartFly.
    int volleysFired() const { return volleysFired_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Animator* animator_ = nullptr;
    int volleysFired_ = 0;
};

}  // namespace Urbivex
