// Marks an instance made by a pool and points back to that pool. An object without it was
// not spawned from a pool. Added by the pool; never put it on a template.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class Pool;

class PoolMember final : public engine::Component {
public:
    // The object's PoolMember, or null. Cheaper than GetComponent on the spawn path: the
    // pool adds it last, so it is looked for from the back by exact type.
    static PoolMember* Of(const engine::GameObject* obj);

    std::weak_ptr<Pool> myPool;
    // On its pool's stack right now: a second give-back must not stack it twice.
    bool isInPool = false;
};
