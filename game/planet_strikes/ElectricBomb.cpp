#include "game/planet_strikes/ElectricBomb.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/StrikeHit.h"
#include "game/planet_strikes/StrikeTrails.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void ElectricBomb::Awake() { m_rigibody = GetComponent<engine::Rigidbody>(); }

void ElectricBomb::OnEnable() {
    BaseWeaponController::OnEnable();
    isFirstTrigger = true;
    landed_ = false;
    ++use_;
    ClearTrails(*gameObject());
}

void ElectricBomb::OnDisable() {
    BaseWeaponController::OnDisable();
    // Only a planet clearing (or leaving the scene) gives a landed bomb back before its
    // detonation: that planet is gone, so this use must not blow up the next one.
    if (landed_) clearedUse_ = use_;
    landed_ = false;
    ClearTrails(*gameObject());
}

void ElectricBomb::FlyToTarget(engine::Vector3 targetpos) {
    const engine::Vector3 dir = engine::math::SafeNormalize(targetpos - transform()->position());
    if (dir != engine::Vector3(0.0f)) transform()->SetForward(dir);
    if (m_rigibody) m_rigibody->SetVelocity(dir * 15.0f);
}

void ElectricBomb::Update() {
    if (m_rigibody) m_rigibody->AddForce(-2.5f * engine::math::SafeNormalize(transform()->position()));
}

void ElectricBomb::OnCollisionEnter(const engine::Collision& collision) {
    if (!isFirstTrigger) return;
    isFirstTrigger = false;
    const engine::Vector3 pos = transform()->position();
    if (!HitShield(collision, GameConfig::Damage_Bomb))
        if (PlanetMgr* planet = PlanetMgr::instance.Get())
            planet->ForceDestroyAtPos(FirstContact(collision, pos), 1.0f, 3, engine::VoxelEditMode::Set,
                                      PaintType::PaintShape, 1.0f, 2.0f);
    if (m_rigibody) m_rigibody->SetVelocity(engine::Vector3(0.0f));
    landed_ = true;
    GameMgr* root = GameMgr::instance.Get();
    if (!root) return;
    if (root->prefabMgr)
        SimplePool::Spawn(root->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion), pos, FacingOut(pos));
    // On the root, not the bomb: giving the bomb back must not cancel its detonation.
    root->DelayActionUseCoroutine(timeDetonate, [bomb = engine::Ref<ElectricBomb>(this), use = use_] {
        if (ElectricBomb* b = bomb.Get()) b->Detonate(use);
    });
}

void ElectricBomb::Detonate(uint64_t use) {
    if (use != use_) return;  // taken from the pool again since: that flight is not ours
    if (clearedUse_ != use_) {
        landed_ = false;
        SimplePool::Spawn(explosionEffect.Get(), transform()->position(), engine::math::identity);
    }
    SimplePool::Despawn(gameObject());
}

}  // namespace Orbivex
