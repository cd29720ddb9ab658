// The shield ship: flies to 10 units above the tapped point, turns to face the planet
// centre and sends its three sub-ships out to the corners of a glowing triangular field.
// The field is a collider tagged "shield" on the layer "shield": a strike that meets it
// calls TakeDamage here instead of harming the planet. The ship has 1000 health; the
// field's tint fades from colorStart toward colorBreak as it drops and flickers now and
// then; at 0 the ship goes back to the pool. Otherwise it stays until the planet changes.
//
//   ship->GetComponent<Orbivex::ShipShieldController>()->FlyToTarget(hit);
//
// Template: a kinematic Rigidbody and this controller on the root; below it "containSubship"
// (the ring that spins about its y axis) holding "subship", "subship (1)", "subship (2)",
// the field "Shield" (mesh renderer, collider, tag and layer "shield", inactive; its first
// three children are the corners) and the outline "Laser" (a line renderer, inactive).
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class LineRenderer;
class Material;
class Transform;
}  // namespace engine

namespace Orbivex {

class ShipShieldController : public BaseWeaponController {
public:
    float speed = 8.0f;
    engine::Color colorShield_Off{0.2f, 0.5f, 1.0f, 0.15f};
    engine::Transform* trShield = nullptr;
    engine::LineRenderer* lineLaser = nullptr;
    std::array<engine::Transform*, 3> subShips{};
    std::array<engine::Vector3, 3> def_localpos_subshield{};
    engine::Transform* trContainSubship = nullptr;
    static constexpr float MaxHealth = 1000.0f;
    engine::Color colorStart{0.3f, 0.8f, 1.0f, 0.55f};
    engine::Color colorBreak{1.0f, 0.25f, 0.15f, 0.55f};
    engine::Color currentColorShield{0.3f, 0.8f, 1.0f, 0.55f};
    engine::Material* mat_shield = nullptr;

    float Health() const { return _health; }
    // Below or at 0 the ship goes back to the pool; otherwise the field takes the colour of
    // that much health.
    void Health(float v);

    void FlyToTarget(engine::Vector3 targetpos);
    void ActiveShield();
    void TakeDamage(float _damage) override;
    engine::Routine ieShieldEffect();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTint(const engine::Color& c);
    void KillTweens();
    float _health = MaxHealth;
};

}  // namespace Orbivex
