#include "game/city/GroupFractionController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/StaticBatchRenderer.h"
#include "game/city/CityEvents.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/Tags.h"
#include "game/shell/UltilsFuntion.h"

using engine::Rigidbody;
using engine::Transform;
using engine::Vector3;
namespace Constraints = engine::RigidbodyConstraints;

namespace {

void CollectActive(Transform* t, std::vector<Transform*>& out) {
    out.push_back(t);
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf()) CollectActive(c, out);
}

// A fraction's physics parts; a template that lacks one is named once in the log.
bool FractionParts(const GroupFractionController& owner, Transform* child, Rigidbody*& body, engine::Collider*& collider) {
    body = child->gameObject()->GetComponent<Rigidbody>();
    collider = child->gameObject()->GetComponent<engine::Collider>();
    if (body && collider) return true;
    engine::Log::WarnOnce("fraction:" + owner.gameObject()->name + "/" + child->gameObject()->name,
                          "building '{}': fraction '{}' has no {}", owner.gameObject()->name, child->gameObject()->name,
                          body ? "collider" : "rigid body");
    return false;
}

}  // namespace

void GroupFractionController::Awake() {
    trChilds.clear();
    CollectActive(transform(), trChilds);
    ScanLocalTransformChild();
}

void GroupFractionController::OnEnable() {
    ResetState();
    SubscribeCityReset(this, [this] { RestartGame(); });
    SubscribeEarthQuake(this, [this](float richter) { OnEarthQuake(richter); });
    if (isTree) ResetDefaultPos();
}

void GroupFractionController::OnDisable() {
    UnsubscribeCityReset(this);
    UnsubscribeEarthQuake(this);
}

void GroupFractionController::ScanLocalTransformChild() {
    defChildsLocalPos.clear();
    defChildsLocalRot.clear();
    for (Transform* t : trChilds) {
        defChildsLocalPos.push_back(t->localPosition());
        defChildsLocalRot.push_back(t->localRotation());
    }
}

void GroupFractionController::ResetState() {
    isBreaked = true;
    auto* body = GetComponent<Rigidbody>();
    if (!body) body = gameObject()->AddComponent<Rigidbody>();
    body->SetMass(kWholeMass);
    body->SetKinematic(isGround);
    for (engine::Collider* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(true);
    for (Transform* child : transform()->children()) {
        Rigidbody* rb;
        engine::Collider* col;
        if (!FractionParts(*this, child, rb, col)) continue;
        rb->SetKinematic(true);
        col->SetEnabled(false);
    }
    if (auto* batch = GetComponent<engine::StaticBatchRenderer>()) batch->SetCombined(true);
    cntDamage = 0;
    percentFiring = 0;
}

void GroupFractionController::ResetDefaultPos() {
    defaultPos = transform()->position();
    if (gameObject()->activeInHierarchy()) StartRoutine(ieSettle());
}

engine::Routine GroupFractionController::ieSettle() {
    if (auto* body = GetComponent<Rigidbody>()) body->SetConstraints(Constraints::FreezeRotation);
    co_await engine::WaitForSeconds{2.0f};
    // A building broken meanwhile has no body of its own and stays broken.
    if (auto* body = GetComponent<Rigidbody>()) {
        isBreaked = false;
        body->SetConstraints(Constraints::None);
    }
}

void GroupFractionController::AddDamage(float _damage) {
    cntDamage += _damage;
    ImpactDamage(cntDamage);
}

void GroupFractionController::ImpactDamage(float _damage) {
    if (_damage > static_cast<float>(DamageBreakTower)) Break();
}

void GroupFractionController::ForceBreak() { Break(); }

void GroupFractionController::Break() {
    if (auto* body = GetComponent<Rigidbody>()) world()->Destroy(body);
    for (engine::Collider* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
    if (auto* batch = GetComponent<engine::StaticBatchRenderer>()) batch->SetCombined(false);
    for (Transform* child : transform()->children()) {
        Rigidbody* rb;
        engine::Collider* col;
        if (!FractionParts(*this, child, rb, col)) continue;
        rb->SetKinematic(false);
        col->SetEnabled(true);
        rb->SetConstraints(engine::Random::Range(0, 100) < 20 ? Constraints::FreezeRotation : Constraints::None);
        if (!isGround && percentFiring > static_cast<float>(engine::Random::Range(0, 100)))
            UltilsFuntion::SpawnFireEffectInside(child);
    }
    isBreaked = true;
}

void GroupFractionController::ExplosionDamage(float _force, float _radius, Vector3 _pos) {
    ImpactDamage(_force);
    if (!isBreaked) {
        if (auto* body = GetComponent<Rigidbody>())
            body->AddExplosionForce(_force, _pos, _radius, 1.0f, engine::ForceMode::Acceleration);
        return;
    }
    for (engine::Collider* c : engine::Physics::OverlapSphere(_pos, _radius, LayermaskMgr::maskDebris())) {
        if (!c->gameObject()->CompareTag(Tags::Debris)) continue;
        if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic)
            rb->AddExplosionForce(_force, _pos, _radius, 0.5f, engine::ForceMode::Force);
    }
}

void GroupFractionController::OnCollisionEnter(const engine::Collision& collision) {
    if (isBreaked) return;
    const float displacement = glm::length(transform()->position() - defaultPos);
    ImpactDamage(2.0f * glm::length(collision.impulse) + 111.0f * displacement);
}

void GroupFractionController::OnEarthQuake(float richter) {
    if (isBreaked) {
        // Rubble that has come to rest stays asleep: a jolt of a few centimetres is far below
        // a pixel from where the camera frames the city, yet waking every resting piece ten
        // times a second kept the whole city's rubble in the solver for the whole quake.
        // Pieces still falling or tumbling are jolted.
        for (Transform* child : transform()->children())
            if (auto* rb = child->gameObject()->GetComponent<Rigidbody>(); rb && !rb->isKinematic && !rb->IsSleeping())
                rb->AddForce(engine::Random::insideUnitSphere() * engine::Random::Range(richter, richter + 60.0f),
                             engine::ForceMode::Acceleration);
        return;
    }
    cntDamage += static_cast<float>(engine::Random::Range(1, 60));
    ImpactDamage(cntDamage);
    if (auto* body = GetComponent<Rigidbody>())
        body->AddForce(engine::Random::insideUnitSphere() * engine::Random::Range(richter, richter + 30.0f),
                       engine::ForceMode::Acceleration);
}

void GroupFractionController::RestartGame() {
    StopAllRoutines();
    ResetState();
    for (size_t i = 0; i < trChilds.size() && i < defChildsLocalPos.size(); ++i)
        trChilds[i]->SetLocalPositionAndRotation(defChildsLocalPos[i], defChildsLocalRot[i]);
    // A pushed building that was never broken still carries its push: it starts still.
    if (auto* body = GetComponent<Rigidbody>(); body && !body->isKinematic) {
        body->SetVelocity(Vector3(0.0f));
        body->SetAngularVelocity(Vector3(0.0f));
    }
    ResetDefaultPos();
}
