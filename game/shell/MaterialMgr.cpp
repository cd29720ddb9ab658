/*
 * Publishes the most recently woken instance through a static Ref and keeps its object across
 * scene loads.
 */
#include "game/shell/MaterialMgr.h"

#include "engine/core/World.h"

void MaterialMgr::Awake() {
    if (world()) world()->DontDestroyOnLoad(gameObject());
    current_ = engine::Ref<MaterialMgr>(this);
}

void MaterialMgr::OnDestroy() {
    // An older instance destroyed after a newer one woke must not unregister the newer one.
    if (current_.Get() == this) current_ = {};
}

MaterialMgr* MaterialMgr::Current() { return current_.Get(); }
