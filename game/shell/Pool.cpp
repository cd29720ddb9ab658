/*
 * Hands out instances of one template, using up given-back ones before it instantiates more. The
 * PoolMember on each instance carries the in-pool flag: Spawn clears it, Despawn sets it, and an
 * instance is stacked only on the change from out to in.
 */
#include "game/shell/Pool.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/shell/PoolMember.h"
#include "game/shell/SimplePool.h"

Pool::Pool(const engine::Template* p, int initialQty) : prefab(p) {
    inactive.reserve(static_cast<size_t>(initialQty > 0 ? initialQty : 0));
}

engine::GameObject* Pool::Spawn(const engine::Vector3& pos, const engine::Quaternion& rot) {
    engine::GameObject* obj = nullptr;
    // Dead entries are dropped along the way: with A below a destroyed B, B is popped and
    // discarded and A is returned.
    while (!obj && !inactive.empty()) {
        obj = inactive.back().Get();  // null when destroyed since it was given back
        inactive.pop_back();
    }
    if (!obj) {
        engine::World* world = engine::World::Current();
        if (!world || !prefab) return nullptr;
        obj = world->Instantiate(*prefab, pos, rot);
        obj->name = prefab->root().name + " (" + std::to_string(nextId++) + ")";
        obj->AddComponent<PoolMember>()->myPool = SimplePool::FindPool(prefab);
    } else if (auto* member = PoolMember::Of(obj)) {
        member->isInPool = false;
    }
    lastObjectActive = obj;
    // The pose is set before activation because OnEnable may read it; MyParticle computes its
    // flight target there.
    obj->transform().SetPositionAndRotation(pos, rot);
    obj->SetActive(true);
    return obj;
}

void Pool::Despawn(engine::GameObject* obj) {
    obj->SetActive(false);
    auto* member = PoolMember::Of(obj);
    // An object without a PoolMember is only switched off, never stacked.
    if (member && !member->isInPool) {
        member->isInPool = true;
        inactive.push_back(obj);
    }
    lastObjectActive.Reset();
}
