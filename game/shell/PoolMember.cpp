/*
 * Finds an object's live PoolMember by walking its component list from the back.
 */
#include "game/shell/PoolMember.h"

#include <typeinfo>

PoolMember* PoolMember::Of(const engine::GameObject* obj) {
    if (!obj) return nullptr;
    const auto& list = obj->components();
    for (size_t i = list.size(); i-- > 0;) {
        engine::Component* c = list[i].get();
        // The class is final, so an exact type match misses no subclass and makes the static_cast
        // valid.
        if (typeid(*c) == typeid(PoolMember) && c->IsAlive()) return static_cast<PoolMember*>(c);
    }
    return nullptr;
}
