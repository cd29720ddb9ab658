/*
 * Keeps one heap-allocated ComponentType per C++ type, found through a name index or a type index.
 * Add fills both, and Create and Clone look an entry up and call the factory stored in it. Field
 * and method lookups climb from an entry through its bases.
 */
#include "engine/core/ComponentRegistry.h"

namespace engine {

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    // A type's own fields are searched before its base's, so a derived type can shadow a base
    // field by name.
    for (const ComponentType* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view method) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

ComponentType& ComponentRegistry::Add(const std::string& name, std::type_index type) {
    if (auto it = byType_.find(type); it != byType_.end()) {
        // Registering again (a second world in tests): start the entry afresh.
        ComponentType& t = *it->second;
        // Must come before t.name changes: the old name is the key to remove.
        byName_.erase(t.name);
        t.name = name;
        t.fields.clear();
        t.methods.clear();
        t.base = nullptr;
        byName_[name] = &t;
        return t;
    }
    auto t = std::make_unique<ComponentType>();
    t->name = name;
    t->type = type;
    ComponentType* raw = t.get();
    // raw stays valid as types_ grows, since only the unique_ptrs move.
    types_.push_back(std::move(t));
    byName_[name] = raw;
    byType_.emplace(type, raw);
    return *raw;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    const ComponentType* t = Find(name);
    // An entry added by RegisterAbstract alone has no factory and gives null, like an unknown
    // name.
    return t && t->create ? t->create() : nullptr;
}

std::unique_ptr<Component> ComponentRegistry::Clone(const Component& c) const {
    const ComponentType* t = TypeOf(c);
    return t && t->clone ? t->clone(c) : nullptr;
}

}  // namespace engine
