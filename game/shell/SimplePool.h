// The object pool the whole game spawns from: one Pool per template, made on first use.
// Everything spawned during play (weapons, effects, debris, screens) comes from here and
// goes back here, so long play reuses the same objects instead of creating new ones.
//
//   engine::GameObject* rocket = SimplePool::Spawn(tmpl, pos, rot);   // active, reset by OnEnable
//   SimplePool::Despawn(rocket);                                       // inactive, on the stack
//
// After warm-up a spawn and a give-back of a reused instance allocate nothing.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/shell/Pool.h"

class SimplePool {
public:
    SimplePool() = delete;

    static constexpr int DEFAULT_POOL_SIZE = 50;

    // Makes the template's pool with room for qty instances (nothing is created yet).
    static void Init(const engine::Template* prefab, int qty);
    // Creates qty instances at the origin and gives them all back.
    static void Preload(const engine::Template* prefab, int qty);
    // An active instance at pos with rot, keeping its previous parent; null for no template.
    static engine::GameObject* Spawn(const engine::Template* prefab, const engine::Vector3& pos,
                                     const engine::Quaternion& rot);
    // Gives an instance back; an inactive one only with _forceDespawn. An object no pool
    // made is destroyed instead, with a log line.
    static void Despawn(engine::GameObject* obj, bool _forceDespawn = false);
    // The instance handed out last, or null once any instance of it was given back.
    static engine::GameObject* GetLastActiveobj(const engine::Template* prefab);

    static std::shared_ptr<Pool> FindPool(const engine::Template* prefab);
    // Forgets every pool (tests, and a run that starts over with a new world).
    static void Reset();

    static inline std::unique_ptr<std::unordered_map<const engine::Template*, std::shared_ptr<Pool>>> pools;
};
