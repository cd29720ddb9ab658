/*
 * Launches a projectile when it is enabled and ends it at the first trigger it enters or when the
 * planet is switched.
 */
#include "game/planet_strikes/BaseBullet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/planet_strikes/PlanetStrikeEvents.h"
#include "game/shell/GameConfig.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"

namespace Orbivex {

void BaseBullet::OnEnable() {
    // Velocity is set only here, so turning the bullet later does not bend its flight.
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(transform()->forward() * speed);
    SubscribeSwitchPlanet(this, [this] { OnSwitchPlanet(); });
}

void BaseBullet::OnDisable() { UnsubscribeSwitchPlanet(this); }

void BaseBullet::OnTriggerEnter(engine::Collider& other) {
    const engine::Vector3 pos = transform()->position();
    if (other.gameObject()->CompareTag(Tags::Shield)) {
        // The tag is tested on the collider's own object, while the controller may sit higher up.
        // If none is found, the bullet still ends here without making a hole.
        if (auto* target = other.gameObject()->GetComponentInParent<BaseWeaponController>())
            target->TakeDamage(GameConfig::Damame_Bulletwarship);
    } else if (PlanetMgr* planet = PlanetMgr::instance.Get()) {
        planet->ForceDestroyAtPos(pos, radiusHole, power, engine::VoxelEditMode::Set, PaintType::PaintShape,
                                  radiusSurface, 1.0f);
    }
    SimplePool::Spawn(explosionEffect.Get(), pos, engine::math::identity);
    SimplePool::Despawn(gameObject());
}

void BaseBullet::OnSwitchPlanet() { SimplePool::Despawn(gameObject()); }

}  // namespace Orbivex
