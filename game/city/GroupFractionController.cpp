#include "game/city/GroupFractionController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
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
    held_.clear();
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
    // A building that breaks on its way down (a storey knocked off a tower) comes apart in
    // the air: nothing of it is held.
    bool atRest = true;
    if (auto* body = GetComponent<Rigidbody>()) {
        if (!body->isKinematic && !body->IsSleeping()) {
            const engine::PhysicsSettings& s = world()->Service<engine::PhysicsWorld>().settings();
            atRest = glm::length(body->velocity()) <= s.sleepLinearVelocity &&
                     glm::length(body->angularVelocity()) <= s.sleepAngularVelocity;
        }
        world()->Destroy(body);
    }
    for (engine::Collider* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
    if (auto* batch = GetComponent<engine::StaticBatchRenderer>()) batch->SetCombined(false);
    // A second break sets every piece again, which wakes it: what it still held stays held.
    const size_t heldBefore = held_.size();
    std::vector<bool> stillHeld(heldBefore);
    for (size_t i = 0; i < heldBefore; ++i) stillHeld[i] = StillHeld(held_[i]);
    for (Transform* child : transform()->children()) {
        Rigidbody* rb;
        engine::Collider* col;
        if (!FractionParts(*this, child, rb, col)) continue;
        // Only pieces freed now are held: a piece already loose may be on its way down.
        if (rb->isKinematic && atRest) held_.push_back({child, rb, child->position()});
        rb->SetKinematic(false);
        col->SetEnabled(true);
        rb->SetConstraints(engine::Random::Range(0, 100) < 20 ? Constraints::FreezeRotation : Constraints::None);
        if (!isGround && percentFiring > static_cast<float>(engine::Random::Range(0, 100)))
            UltilsFuntion::SpawnFireEffectInside(child);
    }
    isBreaked = true;
    for (size_t i = 0; i < heldBefore; ++i)
        if (stillHeld[i]) held_[i].body->Settle();
    for (size_t i = heldBefore; i < held_.size(); ++i) held_[i].body->Settle();
    if (heldBefore == 0 && !held_.empty()) StartRoutine(ieLetGo());
}

bool GroupFractionController::StillHeld(const HeldPiece& h) const {
    return !h.body->isKinematic && h.body->IsSleeping() && h.piece->position() == h.pos;
}

int GroupFractionController::HeldFractions() const {
    int n = 0;
    for (const HeldPiece& h : held_) n += StillHeld(h);
    return n;
}

float GroupFractionController::LetGoTime() const {
    // A share of the span hashed from the metre the building stands on: buildings broken
    // together are let go one after another, the storeys of one tower together.
    const Vector3 p = transform()->position();
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(std::floor(p.x))) * 0x9E3779B1u ^
                 static_cast<uint32_t>(static_cast<int32_t>(std::floor(p.z))) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return kLetGoDelay + kLetGoSpan * static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

// All at once, as the break would have freed them: a building let go piece by piece
// collapses over a longer time, and its rubble sleeps later.
engine::Routine GroupFractionController::ieLetGo() {
    co_await engine::WaitForSeconds{LetGoTime()};
    for (const HeldPiece& h : held_)
        if (StillHeld(h)) h.body->WakeUp();
    held_.clear();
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
        // Pieces still falling or tumbling, or held where they stood since the break, are
        // jolted.
        std::vector<const Rigidbody*> stillHeld;  // looked up by address, once per jolt
        for (const HeldPiece& h : held_)
            if (StillHeld(h)) stillHeld.push_back(h.body);
        std::sort(stillHeld.begin(), stillHeld.end());
        for (Transform* child : transform()->children()) {
            auto* rb = child->gameObject()->GetComponent<Rigidbody>();
            if (!rb || rb->isKinematic) continue;
            if (rb->IsSleeping() && !std::binary_search(stillHeld.begin(), stillHeld.end(), rb)) continue;
            rb->AddForce(engine::Random::insideUnitSphere() * engine::Random::Range(richter, richter + 60.0f),
                         engine::ForceMode::Acceleration);
        }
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
