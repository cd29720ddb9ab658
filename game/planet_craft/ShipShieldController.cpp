/*
 * Opens a shield field once the ship has arrived and keeps its colour in step with the ship's
 * health. FlyToTarget leads to ActiveShield, which sends the sub-ships to the field's corners;
 * when the first arrives, the field, its outline, the ring's spin and the flicker routine all
 * start. Damage comes in through TakeDamage and the Health setter, which either despawns the ship
 * or stores a new currentColorShield. The flicker routine reads that same colour, so both agree on
 * the tint.
 */
#include "game/planet_craft/ShipShieldController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/fx/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/planet_craft/CraftFlight.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

namespace {
// The order matters: the sub-ship at index i flies to the field's child i and supplies point i of
// the outline.
constexpr const char* kSubShipNames[3] = {"subship", "subship (1)", "subship (2)"};
}

void ShipShieldController::Awake() {
    trShield = TransformUltil::FindTransformRecursive(transform(), "Shield");
    if (engine::Transform* laser = TransformUltil::FindTransformRecursive(transform(), "Laser"))
        lineLaser = laser->gameObject()->GetComponent<engine::LineRenderer>();
    for (size_t i = 0; i < subShips.size(); ++i) {
        subShips[i] = TransformUltil::FindTransformRecursive(transform(), kSubShipNames[i]);
        // The formation is recorded here, before ActiveShield moves anything, so that OnEnable can
        // restore it for each flight.
        def_localpos_subshield[i] = subShips[i] ? subShips[i]->localPosition() : engine::Vector3(0.0f);
    }
    trContainSubship = TransformUltil::FindTransformRecursive(transform(), "containSubship");
    if (trShield)
        if (auto* r = trShield->gameObject()->GetComponent<engine::MeshRenderer>()) mat_shield = r->material();
}

void ShipShieldController::OnEnable() {
    BaseWeaponController::OnEnable();
    // The flicker loop has no end of its own; one left from an earlier flight would run beside the
    // new one.
    StopAllRoutines();
    Health(MaxHealth);
    if (trContainSubship)
        trContainSubship->SetLocalEulerAngles({0, static_cast<float>(engine::Random::Range(0, 360)), 0});
    if (trShield) trShield->gameObject()->SetActive(false);
    if (lineLaser) lineLaser->gameObject()->SetActive(false);
    for (size_t i = 0; i < subShips.size(); ++i)
        if (subShips[i]) subShips[i]->SetLocalPosition(def_localpos_subshield[i]);
}

void ShipShieldController::OnDisable() {
    BaseWeaponController::OnDisable();
    // Tweens go on while their object is inactive: a ship given back on its way in would
    // otherwise raise its field from the pool, or on its next flight before it arrives.
    KillTweens();
}

void ShipShieldController::KillTweens() {
    auto* tweens = world()->FindService<engine::TweenManager>();
    if (!tweens) return;
    tweens->Kill(transform());
    for (engine::Transform* s : subShips)
        if (s) tweens->Kill(s);
    // The ring's spin loops without end, so it stops only when it is killed.
    if (trContainSubship) tweens->Kill(trContainSubship);
}

void ShipShieldController::Health(float v) {
    _health = v;
    // Written as a negated test so that a NaN also counts as no health left.
    if (!(v > 0)) {
        SimplePool::Despawn(gameObject());
        return;
    }
    const float k = std::clamp(v / MaxHealth, 0.0f, 1.0f);
    // At 250 health k is 0.25, a quarter of the way from colorBreak to colorStart, which gives a
    // red of 0.825. The result is stored because the flicker has to return to it.
    currentColorShield = engine::Lerp(colorBreak, colorStart, k);
    SetTint(currentColorShield);
}

void ShipShieldController::SetTint(const engine::Color& c) {
    if (mat_shield) mat_shield->SetColor("_TintColor", c);
}

void ShipShieldController::TakeDamage(float _damage) {
    BaseWeaponController::TakeDamage(_damage);
    Health(Health() - _damage);
}

void ShipShieldController::FlyToTarget(engine::Vector3 targetpos) {
    FlyAboveAndFaceCentre(*this, targetpos, 10.0f, speed, 0.5f, [this] { ActiveShield(); });
}

void ShipShieldController::ActiveShield() {
    // The corners are children of the one and are converted into the space of the other, so
    // neither can be missing.
    if (!trShield || !trContainSubship) return;
    auto& tweens = world()->Service<engine::TweenManager>();
    for (size_t i = 0; i < subShips.size(); ++i) {
        engine::Transform* sub = subShips[i];
        if (!sub) continue;
        tweens.Kill(sub);
        const auto& corners = trShield->children();
        // Corners are read in world space and converted to the ring's local space, because
        // LocalMove works there. A sub-ship without a matching corner gets its present position as
        // the goal, so its tween still runs and completes.
        const engine::Vector3 corner = i < corners.size()
                                           ? trContainSubship->InverseTransformPoint(corners[i]->position())
                                           : sub->localPosition();
        engine::Tween move = tweens.LocalMove(*sub, corner, 1.0f).SetEase(engine::Ease::OutSine);
        // All the moves take one second, so the first sub-ship's arrival stands for the others.
        // The field therefore opens only if subShips[0] was found.
        if (i != 0) continue;
        move.OnComplete([this] {
            trShield->gameObject()->SetActive(true);
            if (lineLaser) {
                lineLaser->gameObject()->SetActive(true);
                lineLaser->SetPositionCount(4);
                for (int p = 0; p < 4; ++p) {
                    // p % 3 gives 0, 1, 2, 0: the fourth point repeats the first and closes the
                    // triangle.
                    engine::Transform* s = subShips[static_cast<size_t>(p % 3)];
                    lineLaser->SetPosition(p, s ? s->localPosition() : engine::Vector3(0.0f));
                }
            }
            auto& tw = world()->Service<engine::TweenManager>();
            tw.Kill(trContainSubship);
            const float turn = engine::Random::Range(0, 100) < 50 ? 360.0f : -360.0f;
            // With a speed-based tween this number is a speed, not a duration: at 5 degrees per
            // second a full turn takes 72 seconds.
            const float degreesPerSecond = static_cast<float>(engine::Random::Range(4, 7));
            // A whole turn about the ring's own y axis per loop, in the drawn direction.
            tw.LocalRotate(*trContainSubship, {0, turn, 0}, degreesPerSecond, engine::RotateMode::LocalAxisAdd)
                .SetSpeedBased()
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Incremental);
            StartRoutine(ieShieldEffect());
        });
    }
}

engine::Routine ShipShieldController::ieShieldEffect() {
    for (;;) {
        SetTint(currentColorShield);
        co_await engine::WaitForSeconds{engine::Random::Range(1.0f, 6.0f)};
        // The limit is drawn again before each pass, from 3 to 14, so a burst has at least three
        // blinks and at most fourteen.
        for (int i = 0; i < engine::Random::Range(3, 15); ++i) {
            SetTint(colorShield_Off);
            co_await engine::NextFrame{};
            // The colour is read afresh each time, so damage taken during a burst shows on the
            // next blink.
            SetTint(currentColorShield);
            co_await engine::NextFrame{};
        }
    }
}

}  // namespace Orbivex
