/*
 * Resolves a heavy rocket's impact: shield damage or a forced hole in the planet, then an
 * explosion and the return to the pool.
 */
#include "game/planet_strikes/BigRocketController.h"

#include "engine/core/GameObject.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/StrikeHit.h"
#include "game/planet_strikes/StrikeTrails.h"
#include "game/shell/GameConfig.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void BigRocketController::OnEnable() {
    BaseWeaponController::OnEnable();
    ClearTrails(*gameObject());
}

void BigRocketController::OnDisable() {
    BaseWeaponController::OnDisable();
    ClearTrails(*gameObject());
}

void BigRocketController::OnCollisionEnter(const engine::Collision& collision) {
    const engine::Vector3 pos = transform()->position();
    // HitShield both deals the damage and reports it, so the planet is left whole when a shield
    // takes the hit.
    if (!HitShield(collision, GameConfig::Damage_Missile))
        if (PlanetMgr* planet = PlanetMgr::instance.Get())
            planet->ForceDestroyAtPos(FirstContact(collision, pos), radiusHole, power, engine::VoxelEditMode::Set,
                                      PaintType::PaintShape, radiusSurface, 1.0f);
    // Runs on either outcome, and before the despawn because it still needs the rocket's rotation.
    SimplePool::Spawn(prefabExplosion.Get(), pos, transform()->rotation());
    SimplePool::Despawn(gameObject());
}

}  // namespace Orbivex
