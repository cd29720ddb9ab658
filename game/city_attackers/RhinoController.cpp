/*
 * Drives the rhino from two sides that meet in isStop. The ieRun routine keeps setting the charge
 * velocity while the flag is clear; OnCollisionEnter raises it on a ram, which sends the routine
 * through knock-back and walk-back before it clears the flag and charges again. cntAttack holds
 * the rams left and is refilled on each OnEnable, so StartRun has to follow the enabling.
 */
#include "game/city_attackers/RhinoController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/shell/Tags.h"

using engine::Vector3;

namespace Urbivex {

namespace {

// A car's collision shape is a child tagged "car" of the car's body; either may be struck.
BaseCarController* StruckCar(const engine::Collision& collision) {
    engine::GameObject* body = collision.gameObject;
    const engine::GameObject* shape = collision.collider ? collision.collider->gameObject() : nullptr;
    const bool car = (body && body->CompareTag(Tags::Car)) || (shape && shape->CompareTag(Tags::Car));
    if (!car || !body) return nullptr;
    // The controller may be on the struck body or on its parent. Null means the caller goes on to
    // treat the contact as something other than a car.
    if (auto* c = body->GetComponent<BaseCarController>()) return c;
    engine::Transform* parent = body->transform().parent();
    return parent ? parent->gameObject()->GetComponent<BaseCarController>() : nullptr;
}

}  // namespace

void RhinoController::Awake() {
    engine::Transform* model = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
    m_animator = model ? model->gameObject()->GetComponent<engine::Animator>() : nullptr;
    m_rigibody = GetComponent<engine::Rigidbody>();
}

void RhinoController::OnEnable() {
    BaseWeaponController::OnEnable();
    isStop = false;
    isMoveOut = false;
    cntAttack = maxAttack;
    // Counted from the enabling, not from StartRun, so it also covers a rhino that is never sent
    // off.
    DelayDespawn(kLifeTime);
}

void RhinoController::OnDisable() {
    BaseWeaponController::OnDisable();
    // ieRun loops for ever and has no exit of its own; a run that outlived this outing would set
    // the velocity against the next one's.
    StopAllRoutines();
}

void RhinoController::Play(const std::string& state, int layer) {
    if (m_animator) m_animator->Play(state, layer, 0);
}

void RhinoController::StartRun(Vector3 _targetpos) {
    targetPos = _targetpos;
    // The body may still carry motion from its last outing, which would move it off its starting
    // place.
    if (m_rigibody) {
        m_rigibody->SetAngularVelocity(Vector3(0.0f));
        m_rigibody->SetVelocity(Vector3(0.0f));
    }
    // Out on the far side of the city's centre from the target.
    const Vector3 away = engine::math::SafeNormalize(Vector3(-targetPos.x, 0, -targetPos.z));
    transform()->SetPosition(away * kStartDistance + Vector3(0, kStartHeight, 0));
    StartRoutine(ieRun());
}

engine::Routine RhinoController::ieRun() {
    // During this second physics moves the body freely. The tilt and motion it picks up are
    // cleared below, before the heading is taken from where it has ended up.
    co_await engine::WaitForSeconds{1.0f};
    transform()->SetRotation(engine::math::identity);
    if (m_rigibody) {
        m_rigibody->SetAngularVelocity(Vector3(0.0f));
        m_rigibody->SetVelocity(Vector3(0.0f));
    }
    // The model runs along its right axis; the heading is fixed for the whole run.
    const Vector3 p = transform()->position();
    const Vector3 heading = engine::math::SafeNormalize(Vector3(targetPos.x - p.x, 0, targetPos.z - p.z));
    // A positive turn about the up axis takes +x towards -z, hence the minus sign. A heading of
    // (0.6, 0, 0.8) gives atan2(-0.8, 0.6), about -53 degrees, which points the right axis along
    // it.
    transform()->SetRotation(engine::math::AngleAxis(glm::degrees(std::atan2(-heading.z, heading.x)), engine::math::up));
    // With rotation frozen, contacts can no longer turn the body, so right() stays the heading for
    // every later charge.
    if (m_rigibody) m_rigibody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    Play(AnimKey_Run, 0);
    if (m_rigibody) m_rigibody->SetAngularVelocity(Vector3(0.0f));
    for (;;) {
        // The flag is read only between waits, so the knock-back can begin up to about 0.3 s after
        // the ram.
        while (!isStop) {
            const float s = engine::Random::Range(speedRun, speedRun + 1);
            // The tenth of lift adds about 1.2 units per second upwards at the default speed.
            if (m_rigibody) m_rigibody->SetVelocity(s * (transform()->right() + Vector3(0, 0.1f, 0)));
            co_await engine::WaitForSeconds{engine::Random::Range(0.2f, 0.3f)};
        }
        // Knocked back by the ram: along the world's x axis, whatever the heading.
        if (m_rigibody) {
            m_rigibody->SetVelocity(Vector3(4.5f, 0, 0));
            m_rigibody->SetAngularVelocity(Vector3(0.0f));
        }
        co_await engine::WaitForSeconds{2.0f};
        Play(AnimKey_WalkBack, 0);
        // Each step renews the velocity for 0.2 s: 10 steps make a walk of 2 s, or about 4 units
        // if nothing is in the way.
        const int steps = engine::Random::Range(6, 15);
        for (int i = 0; i < steps; ++i) {
            if (m_rigibody) m_rigibody->SetVelocity(Vector3(2, 0, 0));
            co_await engine::WaitForSeconds{0.2f};
        }
        isStop = false;
        Play(AnimKey_Run, 0);
    }
}

void RhinoController::OnCollisionEnter(const engine::Collision& collision) {
    if (BaseCarController* car = StruckCar(collision)) {
        car->StopCar(true);
        return;
    }
    engine::GameObject* other = collision.gameObject;
    if (!other || other->CompareTag(Tags::Ground)) return;
    auto* building = other->GetComponent<GroupFractionController>();
    if (!building) return;
    // With maxAttack at 3, three buildings are broken and the fourth contact is the first butt.
    // isMoveOut keeps later butts from asking for the despawn again.
    if (cntAttack <= 0) {
        Play(AnimKey_Attack, 1);
        if (!isMoveOut) {
            isMoveOut = true;
            DelayDespawn(kMoveOutDelay);
        }
        return;
    }
    // Spent even while isStop is set: a second building touched during the stagger breaks and
    // costs a ram, but causes no new blast and does not restart the knock-back.
    --cntAttack;
    building->ForceBreak();
    if (isStop) return;
    building->ExplosionDamage(kRamForce, kRamRadius, transform()->position());
    isStop = true;
    Play(AnimKey_TakeDamage, 0);
}

}  // namespace Urbivex
