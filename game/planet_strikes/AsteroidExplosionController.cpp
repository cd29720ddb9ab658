/*
 * Widens a cleared patch of the planet's shell step by step, from a routine that starts when the
 * effect is enabled and is stopped when it is disabled.
 */
#include "game/planet_strikes/AsteroidExplosionController.h"

#include "engine/core/GameObject.h"
#include "game/planet/PlanetMgr.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void AsteroidExplosionController::OnEnable() {
    BaseEffectController::OnEnable();
    StartRoutine(ieClearSurface());
}

void AsteroidExplosionController::OnDisable() {
    BaseEffectController::OnDisable();
    StopAllRoutines();
}

engine::Routine AsteroidExplosionController::ieClearSurface() {
    float radiusTemp = 0;
    const int smooth = 30;
    const float delta_clear = maxRadiusClear / smooth;
    for (int i = 1; i < smooth; ++i) {
        // With the defaults each step adds 0.1, so the radii run 0.1, 0.2 and on to 2.9, spaced
        // 0.02 s apart.
        radiusTemp += delta_clear;
        if (isClearSurface)
            if (PlanetMgr* planet = PlanetMgr::instance.Get())
                planet->ClearSurfaceAtPos(transform()->position(), PaintType::PaintSphere, radiusTemp, 1.0f);
        co_await engine::WaitForSeconds{timeClear / smooth};
    }
    co_await engine::WaitForSeconds{1.0f};
    SimplePool::Despawn(gameObject());
}

}  // namespace Orbivex
