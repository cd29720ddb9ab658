// The instances of one template that SimplePool keeps: a last-in-first-out stack of
// inactive ones and the most recently handed-out one. Instances are held by Ref, so one
// destroyed meanwhile (a scene change) is noticed and skipped when it is popped.
// Use SimplePool; a Pool is its bookkeeping.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"

class Pool {
public:
    Pool(const engine::Template* prefab, int initialQty);

    // Reuses the top inactive instance, or creates "<name> (<nextId>)" when there is none.
    engine::GameObject* Spawn(const engine::Vector3& pos, const engine::Quaternion& rot);
    // Deactivates the instance and stacks it; any give-back forgets lastObjectActive.
    void Despawn(engine::GameObject* obj);

    int nextId = 1;
    std::vector<engine::Ref<engine::GameObject>> inactive;
    engine::Ref<engine::GameObject> lastObjectActive;
    const engine::Template* prefab = nullptr;
};
