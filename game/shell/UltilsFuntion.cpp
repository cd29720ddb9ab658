/*
 * Forwards text loading and pointer checks to the engine, and takes fire effects from SimplePool.
 */
#include "game/shell/UltilsFuntion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"

std::string UltilsFuntion::LoadTextFile(std::string_view path) { return engine::Resources::LoadText(path); }

// Without a current world the answer is false, so no click acts.
bool UltilsFuntion::isClickOverUI() {
    const engine::World* world = engine::World::Current();
    return world && isClickOverUI(world->input);
}

bool UltilsFuntion::isClickOverUI(const engine::Input& input) { return engine::UI::PointerMayActOnWorld(input); }

void UltilsFuntion::SpawnFireEffectInside(engine::Transform* trparent) {
    // The limit counts children of any kind: an object with one child takes one fire, an empty one
    // takes two.
    if (!trparent || trparent->childCount() > 1) return;
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->prefabMgr) return;
    const engine::Template* fire = gm->prefabMgr->GetPrefab(PrefabName::FireEffect);
    engine::GameObject* obj = SimplePool::Spawn(fire, trparent->position(), engine::math::identity);
    // A reused effect still hangs under its previous parent, so it has to be moved on every spawn.
    if (obj) obj->transform().SetParent(trparent, true);
}
