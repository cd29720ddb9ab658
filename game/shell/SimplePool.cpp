/*
 * Keeps a map from template to Pool, and finds the way back from an instance through its
 * PoolMember, which holds only a weak link to the pool. Spawn creates a missing pool on demand, so
 * calling Init or Preload first is optional.
 */
#include "game/shell/SimplePool.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/shell/PoolMember.h"

// A template that already has a pool keeps it, and qty is then ignored: Init with 10 after Init
// with 50 changes nothing.
void SimplePool::Init(const engine::Template* prefab, int qty) {
    if (!pools) {
        pools = std::make_unique<std::unordered_map<const engine::Template*, std::shared_ptr<Pool>>>();
        pools->reserve(128);
    }
    if (prefab && pools->find(prefab) == pools->end()) pools->emplace(prefab, std::make_shared<Pool>(prefab, qty));
}

void SimplePool::Preload(const engine::Template* prefab, int qty) {
    Init(prefab, qty);
    if (!prefab) return;
    std::vector<engine::GameObject*> made;
    // A negative qty counts as zero; cast directly to size_t it would become a huge reservation.
    made.reserve(static_cast<size_t>(qty > 0 ? qty : 0));
    // All instances are taken before the first is given back. Giving each back at once would let
    // the next Spawn reuse it, so a qty of 3 would create one object.
    for (int i = 0; i < qty; ++i)
        if (auto* obj = Spawn(prefab, engine::math::zero, engine::math::identity)) made.push_back(obj);
    for (auto* obj : made) Despawn(obj, false);
}

engine::GameObject* SimplePool::Spawn(const engine::Template* prefab, const engine::Vector3& pos,
                                      const engine::Quaternion& rot) {
    if (!prefab) return nullptr;
    if (pools)
        if (auto it = pools->find(prefab); it != pools->end()) return it->second->Spawn(pos, rot);
    Init(prefab, DEFAULT_POOL_SIZE);
    return pools->find(prefab)->second->Spawn(pos, rot);
}

void SimplePool::Despawn(engine::GameObject* obj, bool _forceDespawn) {
    if (!obj || !obj->IsAlive()) return;
    auto* member = PoolMember::Of(obj);
    std::shared_ptr<Pool> pool = member ? member->myPool.lock() : nullptr;
    if (!pool) {
        engine::Log::Info("Object '{}' wasn't spawned from a pool. Destroying it instead.", obj->name);
        if (engine::World* world = obj->world()) world->Destroy(obj);
        return;
    }
    // An inactive instance counts as already given back. Stacking it twice could hand the same
    // object to two callers.
    if (!obj->activeSelf() && !_forceDespawn) return;
    pool->Despawn(obj);
}

engine::GameObject* SimplePool::GetLastActiveobj(const engine::Template* prefab) {
    auto pool = FindPool(prefab);
    return pool ? pool->lastObjectActive.Get() : nullptr;
}

std::shared_ptr<Pool> SimplePool::FindPool(const engine::Template* prefab) {
    if (!pools || !prefab) return nullptr;
    auto it = pools->find(prefab);
    return it == pools->end() ? nullptr : it->second;
}

void SimplePool::Reset() { pools.reset(); }
