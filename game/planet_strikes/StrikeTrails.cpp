/*
 * Clears each TrailRenderer the child search returns, so one call covers several trails.
 */
#include "game/planet_strikes/StrikeTrails.h"

#include "engine/core/GameObject.h"
#include "engine/fx/TrailRenderer.h"

namespace Orbivex {

void ClearTrails(engine::GameObject& obj) {
    for (auto* trail : obj.GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

}  // namespace Orbivex
