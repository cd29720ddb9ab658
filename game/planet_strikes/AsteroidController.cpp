#include "game/planet_strikes/AsteroidController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"

namespace Orbivex {

namespace {
// Rotation turning the negative forward axis along `outward`: a decal or flash at a point
// of the planet then faces away from the planet centre.
engine::Quaternion FacingOut(const engine::Vector3& outward) {
    return engine::math::FromToRotation(engine::math::back, engine::math::SafeNormalize(outward));
}
}  // namespace

void AsteroidController::Awake() {
    trModel = transform()->Find("model");
    m_rigibody = GetComponent<engine::Rigidbody>();
}

void AsteroidController::OnEnable() {
    BaseWeaponController::OnEnable();
    deltaRotate = engine::Random::insideUnitSphere() * 5.0f;
    ClearTrails();
}

void AsteroidController::OnDisable() {
    BaseWeaponController::OnDisable();
    ClearTrails();
}

void AsteroidController::ClearTrails() {
    for (auto* trail : gameObject()->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

void AsteroidController::SetVelocity(engine::Vector3 targetFly) {
    if (!m_rigibody) return;
    m_rigibody->SetVelocity(engine::math::SafeNormalize(targetFly - transform()->position()) * speed);
}

void AsteroidController::SetRandomVelocity(engine::Vector3 targetFly) {
    if (!m_rigibody) return;
    const float r = engine::Random::Range(-3.5f, 2.0f);
    m_rigibody->SetVelocity(engine::math::SafeNormalize(targetFly - transform()->position()) * (speed + r));
}

void AsteroidController::Update() {
    if (trModel) trModel->Rotate(deltaRotate);
}

void AsteroidController::OnCollisionEnter(const engine::Collision& collision) {
    // Rocks of one shower start close together; they must not blow each other up at launch.
    static const int asteroidLayer = engine::Layers::NameToLayer(LayermaskMgr::Layer_Asteroid);
    if (collision.gameObject && asteroidLayer >= 0 && collision.gameObject->layer == asteroidLayer &&
        collision.gameObject->GetComponent<AsteroidController>())
        return;

    const engine::Vector3 pos = transform()->position();
    engine::GameObject* explosion = SimplePool::Spawn(explosionPrefab.Get(), pos, engine::math::identity);
    if (explosion) {
        const engine::Vector3 toCentre = engine::math::zero - pos;
        if (glm::dot(toCentre, toCentre) > 1e-12f) explosion->transform().SetForward(toCentre);
    }

    bool clear = true;
    const engine::GameObject* hitCollider = collision.collider ? collision.collider->gameObject() : nullptr;
    if (hitCollider && hitCollider->CompareTag(Tags::Shield)) {
        if (collision.gameObject)
            if (auto* target = collision.gameObject->GetComponent<BaseWeaponController>())
                target->TakeDamage(GameConfig::Damage_Meteorite);
        clear = false;
    } else {
        const engine::Vector3 point = collision.contacts.empty() ? pos : collision.contacts.front().point;
        if (PlanetMgr* planet = PlanetMgr::instance.Get())
            planet->DestroyAtPos(point, radiusHole, power, engine::VoxelEditMode::Set, PaintType::PaintShape,
                                 radiusSurface, 1.0f);
        clear = true;
    }
    if (explosion)
        if (auto* effect = explosion->GetComponent<BaseEffectController>()) effect->isClearSurface = clear;

    if (GameMgr* root = GameMgr::instance.Get(); root && root->prefabMgr)
        SimplePool::Spawn(root->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion), pos, FacingOut(pos));

    SimplePool::Despawn(gameObject());
}

}  // namespace Orbivex
