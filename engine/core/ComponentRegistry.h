// Every component type that templates may name registers here once, with its fields and
// the operations animation events may call:
//
//   registry.Register<AsteroidController>("AsteroidController")
//       .Field("speed", &AsteroidController::speed)
//       .Field("explosionPrefab", &AsteroidController::explosionPrefab)
//       .Method("DespawnSelf", &AsteroidController::DespawnSelf);
//
// Templates then set members by name with type checks; the registry also creates a
// component by name and clones one (templates are parsed once, then cloned).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace engine {

struct FieldInfo {
    std::string name;
    std::string typeName;
    // Writes the JSON value into the component; false with `error` set on a type mismatch.
    std::function<bool(Component&, const nlohmann::json&, std::string& error)> set;
    // Pointer to the member when it is a float (animation tracks drive those), else null.
    std::function<float*(Component&)> floatPtr;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const ComponentType* base = nullptr;  // fields and methods of the base apply too

    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <class T>
    class Builder {
    public:
        Builder(ComponentType& t, ComponentRegistry& r) : type_(t), registry_(r) {}
        template <class M>
        Builder& Field(std::string name, M T::*member) {
            FieldInfo f;
            f.name = std::move(name);
            f.typeName = FieldCodec<M>::kType;
            f.set = [member](Component& c, const nlohmann::json& j, std::string& err) {
                return FieldCodec<M>::Read(j, static_cast<T&>(c).*member, err);
            };
            if constexpr (std::is_same_v<M, float>)
                f.floatPtr = [member](Component& c) { return &(static_cast<T&>(c).*member); };
            type_.fields.push_back(std::move(f));
            return *this;
        }
        Builder& Method(std::string name, void (T::*method)()) {
            type_.methods.push_back({std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); }});
            return *this;
        }
        // Inherit the fields and methods registered for base class B.
        template <class B>
        Builder& Base() {
            type_.base = registry_.Find(typeid(B));
            return *this;
        }

    private:
        ComponentType& type_;
        ComponentRegistry& registry_;
    };

    // Registers T under `name` (again: replaces the earlier entry). Abstract types can
    // register their fields for subclasses with RegisterAbstract.
    template <class T>
    Builder<T> Register(std::string name) {
        ComponentType& t = Add(name, typeid(T));
        t.create = [] { return std::make_unique<T>(); };
        t.clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
        return Builder<T>(t, *this);
    }
    template <class T>
    Builder<T> RegisterAbstract(std::string name) {
        ComponentType& t = Add(name, typeid(T));
        return Builder<T>(t, *this);
    }

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    const ComponentType* TypeOf(const Component& c) const { return Find(typeid(c)); }
    std::unique_ptr<Component> Create(std::string_view name) const;
    // A copy of `c` by its registered type; null if the type was never registered.
    std::unique_ptr<Component> Clone(const Component& c) const;

private:
    ComponentType& Add(const std::string& name, std::type_index type);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

}  // namespace engine
