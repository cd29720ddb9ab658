/*
 * Drives one pooled effect from a clock that OnEnable restarts, so a reused instance begins again
 * near radius zero.
 */
#include "game/planet_strikes/ShockwaveEffect.h"

#include "engine/core/World.h"
#include "game/planet/PlanetMgr.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void ShockwaveEffect::OnEnable() {
    BaseEffectController::OnEnable();
    time_temp = 0;
}

void ShockwaveEffect::Update() {
    time_temp += world()->time.deltaTime;
    if (time_temp > timeClear) {
        SimplePool::Despawn(gameObject());
        return;
    }
    if (!isClearSurface) return;
    // With the defaults, an age of 0.25 s clears radius 4 * 0.25 / 1 = 1.
    if (PlanetMgr* planet = PlanetMgr::instance.Get())
        planet->ClearSurfaceAtPos(transform()->position(), PaintType::PaintShape, maxRadiusClear * time_temp / timeClear,
                                  0.6f);
}

}  // namespace Orbivex
