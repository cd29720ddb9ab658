/*
 * Looks the trail up once in Awake and empties it on each disable.
 */
#include "game/shell/AutoClearTrail.h"

#include "engine/core/GameObject.h"
#include "engine/fx/TrailRenderer.h"

void AutoClearTrail::Awake() { m_trail = GetComponent<engine::TrailRenderer>(); }

void AutoClearTrail::OnDisable() {
    if (m_trail) m_trail->Clear();
}
