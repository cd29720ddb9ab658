/*
 * Drives one car with a coroutine that wakes every kCheckInterval seconds, probes the space ahead,
 * renews the velocity and carries the car round the city's edges. Awake records the start pose and
 * lane direction that the later steps work from, so it has to run before StartMove or ResetState.
 * StopCar ends the coroutine and frees the body; Explosion and contact with debris both go through
 * it, and isStoped makes later strikes do nothing. ResetState, run by the city reset event, clears
 * those flags and starts the drive again.
 */
#include "game/city/BaseCarController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/CityEvents.h"
#include "game/city/UrbivexMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"
#include "game/shell/UltilsFuntion.h"

using engine::Vector3;

void BaseCarController::Awake() {
    // The sum is not normalised: at speed 6 the velocity is 6 along the car's right axis plus 0.6
    // upwards.
    defDirectionMove = transform()->right() + Vector3(0, 0.1f, 0);
    defWorldPos = transform()->position();
    defWorldRot = transform()->rotation();
    m_rigibody = GetComponent<engine::Rigidbody>();
    trPointRaycast = transform()->Find("pointRaycast");
}

void BaseCarController::OnEnable() {
    SubscribeCityReset(this, [this] { ResetState(); });
    SubscribeEarthQuake(this, [this](float richter) { OnEarthQuake(richter); });
}

void BaseCarController::OnDisable() {
    UnsubscribeCityReset(this);
    UnsubscribeEarthQuake(this);
    StopAllRoutines();
}

void BaseCarController::OnEarthQuake(float) {}

void BaseCarController::StartMove() { corouMove = StartRoutine(ieMoving()); }

engine::Routine BaseCarController::ieMoving() {
    for (;;) {
        if (!trPointRaycast || !m_rigibody) {
            // The car's name is part of the key, so cars that share a name share one warning.
            engine::Log::WarnOnce("car parts:" + gameObject()->name, "car '{}' has no {}; it stands still",
                                  gameObject()->name, m_rigibody ? "\"pointRaycast\"" : "rigid body");
            co_return;
        }
        const Vector3 s = trPointRaycast->position();
        const Vector3 d = trPointRaycast->right();
        // With the radius of 0.2 at both ends, the capsule covers from the marker itself to 3.2
        // units ahead.
        isBlocked = engine::Physics::CheckCapsule(s + d * 0.2f, s + d * 3.0f, 0.2f, LayermaskMgr::maskDebris());
        // A blocked car is not braked here; its velocity is just not renewed on this tick.
        if (!isBlocked) m_rigibody->SetVelocity(defDirectionMove * speed);
        Wrap();
        co_await engine::WaitForSeconds{kCheckInterval};
    }
}

// The x limits are tested first, so a car outside both ranges wraps along x. With an x range of
// -50 to 50, a car at 51 reappears at -50 with its starting y and z, which also drops any sideways
// drift. The comparisons are strict, so a car placed exactly on a limit does not wrap back.
void BaseCarController::Wrap() {
    UrbivexMgr* mgr = UrbivexMgr::instance.Get();
    if (!mgr) return;
    const Vector3 p = transform()->position();
    const Vector3& lo = mgr->minRangeCarMove;
    const Vector3& hi = mgr->maxRangeCarMove;
    Vector3 to;
    if (p.x > hi.x)
        to = Vector3(lo.x, defWorldPos.y, defWorldPos.z);
    else if (p.x < lo.x)
        to = Vector3(hi.x, defWorldPos.y, defWorldPos.z);
    else if (p.z < lo.z)
        to = Vector3(defWorldPos.x, defWorldPos.y, hi.z);
    else if (p.z > hi.z)
        to = Vector3(defWorldPos.x, defWorldPos.y, lo.z);
    else
        return;
    // No null check is needed because ieMoving, the caller, ends before this point when the body
    // is missing.
    m_rigibody->SetVelocity(Vector3(0.0f));
    m_rigibody->SetAngularVelocity(Vector3(0.0f));
    transform()->SetPositionAndRotation(to, defWorldRot);
}

void BaseCarController::StopCar(bool isFire) {
    if (isStoped) return;
    if (m_rigibody) {
        m_rigibody->SetVelocity(Vector3(0.0f));
        m_rigibody->SetAngularVelocity(Vector3(0.0f));
        // Lifts the FreezeRotation set by ResetState, so the stopped car can tumble when hit.
        m_rigibody->SetConstraints(engine::RigidbodyConstraints::None);
    }
    isStoped = true;
    // Without this the next tick would set the driving velocity again.
    StopRoutine(corouMove);
    if (isFire) UltilsFuntion::SpawnFireEffectInside(FireHolder());
}

// The car itself has at least two children (its body collider and its front marker), which
// the fire rule reads as "already burning"; the body, which has none, carries the fire.
engine::Transform* BaseCarController::FireHolder() {
    for (engine::Transform* child : transform()->children())
        if (child->gameObject()->CompareTag(Tags::Car)) return child;
    return transform();
}

void BaseCarController::Explosion() {
    if (isStoped) return;
    // StopCar sets isStoped, which is what keeps a second call from spawning another explosion.
    StopCar(true);
    isExploded = true;
    GameMgr* gm = GameMgr::instance.Get();
    if (gm && gm->prefabMgr)
        SimplePool::Spawn(gm->prefabMgr->GetPrefab(PrefabName::CarExplosion), transform()->position(), engine::math::identity);
}

void BaseCarController::OnCollisionEnter(const engine::Collision& collision) {
    const engine::GameObject* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
    if (other && other->CompareTag(Tags::Debris)) StopCar(true);
}

void BaseCarController::ResetState() {
    isStoped = false;
    isExploded = false;
    if (m_rigibody) {
        m_rigibody->SetVelocity(Vector3(0.0f));
        m_rigibody->SetAngularVelocity(Vector3(0.0f));
    }
    // Ends any drive still running; otherwise StartMove below would leave two loops steering the
    // same car.
    StopAllRoutines();
    if (m_rigibody) m_rigibody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    transform()->SetPositionAndRotation(defWorldPos, defWorldRot);
    StartMove();
}
