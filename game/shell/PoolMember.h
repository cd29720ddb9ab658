// Marks an instance made by a pool and points back to that pool. An object without it was
// not spawned from a pool. Added by the pool; never put it on a template.
#pragma once

#include <memory>

#include "engine/core/Component.h"

class Pool;

class PoolMember : public engine::Component {
public:
    std::weak_ptr<Pool> myPool;
    // On its pool's stack right now: a second give-back must not stack it twice.
    bool isInPool = false;
};
