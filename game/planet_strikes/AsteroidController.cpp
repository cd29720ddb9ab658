/*
 * Turns one rock's first real contact into damage, effects and its return to the pool. The
 * launcher calls one of the velocity methods after spawning; from then on physics carries the rock
 * and Update only spins the model. OnCollisionEnter decides between shield and planet and passes
 * that choice on to the explosion it spawned.
 */
#include "game/planet_strikes/AsteroidController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/planet_strikes/StrikeHit.h"
#include "game/planet_strikes/StrikeTrails.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void AsteroidController::Awake() {
    trModel = transform()->Find("model");
    m_rigibody = GetComponent<engine::Rigidbody>();
}

void AsteroidController::OnEnable() {
    BaseWeaponController::OnEnable();
    deltaRotate = engine::Random::insideUnitSphere() * 5.0f;
    // Cleared at both ends of a use, so a reused rock does not drag a streak from its old
    // position.
    ClearTrails(*gameObject());
}

void AsteroidController::OnDisable() {
    BaseWeaponController::OnDisable();
    ClearTrails(*gameObject());
}

void AsteroidController::SetVelocity(engine::Vector3 targetFly) {
    if (!m_rigibody) return;
    m_rigibody->SetVelocity(engine::math::SafeNormalize(targetFly - transform()->position()) * speed);
}

void AsteroidController::SetRandomVelocity(engine::Vector3 targetFly) {
    if (!m_rigibody) return;
    // With the default speed of 14 the rocks fly at 10.5 to 16, which spreads their arrivals out.
    const float r = engine::Random::Range(-3.5f, 2.0f);
    m_rigibody->SetVelocity(engine::math::SafeNormalize(targetFly - transform()->position()) * (speed + r));
}

void AsteroidController::Update() {
    if (trModel) trModel->Rotate(deltaRotate);
}

void AsteroidController::OnCollisionEnter(const engine::Collision& collision) {
    // Rocks of one shower start close together; they must not blow each other up at launch.
    static const int asteroidLayer = engine::Layers::NameToLayer(LayermaskMgr::Layer_Asteroid);
    // If the layer name is unknown the index is negative, and the filter then lets every contact
    // through to the impact code.
    if (collision.gameObject && asteroidLayer >= 0 && collision.gameObject->layer == asteroidLayer &&
        collision.gameObject->GetComponent<AsteroidController>())
        return;

    const engine::Vector3 pos = transform()->position();
    engine::GameObject* explosion = SimplePool::Spawn(explosionPrefab.Get(), pos, engine::math::identity);
    if (explosion) {
        const engine::Vector3 toCentre = engine::math::zero - pos;
        // At the exact centre there is no direction to face, so the spawn rotation is kept.
        if (glm::dot(toCentre, toCentre) > 1e-12f) explosion->transform().SetForward(toCentre);
    }

    bool clear = true;
    if (HitShield(collision, GameConfig::Damage_Meteorite)) {
        clear = false;
    } else {
        if (PlanetMgr* planet = PlanetMgr::instance.Get())
            planet->DestroyAtPos(FirstContact(collision, pos), radiusHole, power, engine::VoxelEditMode::Set,
                                 PaintType::PaintShape, radiusSurface, 1.0f);
        clear = true;
    }
    // An AsteroidExplosionController reads the flag at every clearing step, so the steps still to
    // come obey it even though it is set after spawning.
    if (explosion)
        if (auto* effect = explosion->GetComponent<BaseEffectController>()) effect->isClearSurface = clear;

    if (GameMgr* root = GameMgr::instance.Get(); root && root->prefabMgr)
        SimplePool::Spawn(root->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion), pos, FacingOut(pos));

    SimplePool::Despawn(gameObject());
}

}  // namespace Orbivex
