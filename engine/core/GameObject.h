// A named node of the scene: active flag, layer, tag, one Transform and an ordered list of
// components. Objects live in a World (or, as prototypes, inside a Template) and are made
// with World::CreateGameObject or by instantiating a template.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    // An object outside any world (a template prototype). Use World::CreateGameObject for
    // objects in play.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World* world() const { return world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component; its Awake/OnEnable run at once when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    // The first live component that is a T. Answers are kept in a small per-object index
    // (cleared whenever the component list changes), so repeated look-ups by type cost a
    // pointer comparison instead of a cast per component. Main thread only.
    template <class T>
    T* GetComponent() const {
        const void* key = &kTypeKey<T>;
        for (const LookupEntry& e : lookup_)
            if (e.key == key) return static_cast<T*>(e.component);
        T* found = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
                found = t;
                break;
            }
        // Kept as the T* itself, so the cast back is exact whatever T's bases are.
        lookup_.push_back({key, found});
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // Depth-first from this object; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && world_ && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object or the nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Counts changes to the component list (added, retired or removed), so a cache of this
    // object's components can tell it is out of date.
    uint64_t componentsVersion() const { return componentsVersion_; }
    // Counts changes at or below this object: children added, removed or re-ordered, objects
    // switched on or off, components added, removed, enabled or disabled. A cache of one
    // subtree (the UI's kept layout of a canvas) compares it to skip changes elsewhere.
    uint64_t subtreeVersion() const { return subtreeVersion_; }

    // Scene bookkeeping.
    int sceneId() const;
    bool dontDestroyOnLoad() const { return sceneId() == kPersistentScene; }
    static constexpr int kPersistentScene = 0;

private:
    template <class T>
    static constexpr char kTypeKey = 0;  // one address per looked-up type
    struct LookupEntry {
        const void* key;
        void* component;  // a T* for the key's T, or null
    };
    // The component list changed (added, retired or removed): forget every answer.
    // Something at or below this object changed: counts it here, in every ancestor and in
    // the world's hierarchyVersion.
    void TreeChanged();
    void ComponentsChanged() const {
        lookup_.clear();
        ++componentsVersion_;
    }

    friend class World;
    friend class Transform;
    friend class Component;
    friend class Template;
    friend struct TemplateParser;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && world_ && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (Transform* c : transform_.children()) c->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    void ChangeParent(Transform* newParent, bool worldPositionStays);
    void RefreshActive();
    void Activate();
    void Deactivate();
    // Awake once, then OnEnable if the component is enabled and we are still active.
    void WakeAndEnable(Component* c);
    int RootIndex() const;
    void SetRootIndex(int index);

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<LookupEntry> lookup_;
    mutable uint64_t componentsVersion_ = 0;
    uint64_t subtreeVersion_ = 0;
    World* world_ = nullptr;
    int sceneId_ = 1;       // meaningful on roots; children belong to their root's scene
    int worldIndex_ = -1;   // slot in the world's object list
    int rootIndex_ = -1;    // slot in the world's root list, -1 when not a root
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
};

}  // namespace engine

template <class T>
T* engine::Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
