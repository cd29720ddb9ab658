/*
 * Carries a node through its life in a tree: taking on components, switching on and off, and
 * moving between parents. RefreshActive compares the wanted state with activeInHierarchy_ and, on
 * a difference, runs Activate or Deactivate, which call component hooks and then refresh the
 * children. Flags are set before hooks run, because a hook may call back into the same object.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() = default;

int GameObject::sceneId() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    // Only the root's sceneId_ counts; a child's own copy may be out of date.
    return t->gameObject()->sceneId_;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component || destroyed_) return nullptr;
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    ComponentsChanged();
    TreeChanged();
    // Outside a world the component is only stored: no registration and no hooks.
    if (world_) {
        world_->RegisterComponent(c);
        if (activeInHierarchy_) WakeAndEnable(c);
    }
    return c;
}

void GameObject::TreeChanged() {
    for (Transform* t = &transform_; t; t = t->parent_) ++t->gameObject_->subtreeVersion_;
    if (world_) world_->HierarchyChanged();
}

void GameObject::WakeAndEnable(Component* c) {
    if (!c->awoken_) {
        // Set before the call, so an Awake that leads back here cannot run twice.
        c->awoken_ = true;
        c->Awake();
    }
    // Tested after Awake, which may itself have disabled the component or switched the object off.
    if (c->enabled_ && !c->enableCalled_ && activeInHierarchy_ && !c->destroyed_) {
        c->enableCalled_ = true;
        world_->NotifyEnabled(c);
        c->OnEnable();
    }
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    TreeChanged();
    RefreshActive();
}

void GameObject::RefreshActive() {
    const Transform* p = transform_.parent();
    // An object without a world is never active, so prototypes run no hooks.
    const bool should = world_ && !destroyed_ && activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (should == activeInHierarchy_) return;
    if (should)
        Activate();
    else
        Deactivate();
}

void GameObject::Activate() {
    // Must precede the loops: children read this flag in their own RefreshActive.
    activeInHierarchy_ = true;
    // Hooks may add components, spawn children or switch us off again: index loops and
    // re-checks instead of iterators.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        if (!c->destroyed_) WakeAndEnable(c);
    }
    for (size_t i = 0; i < transform_.children_.size() && activeInHierarchy_; ++i)
        transform_.children_[i]->gameObject_->RefreshActive();
}

void GameObject::Deactivate() {
    activeInHierarchy_ = false;
    for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        if (c->enableCalled_) {
            // Cleared before OnDisable, so if that hook switches the object back on, OnEnable runs
            // again.
            c->enableCalled_ = false;
            if (world_) world_->RefreshRunnable(c);
            c->OnDisable();
        }
        c->StopAllRoutines();
    }
    for (size_t i = 0; i < transform_.children_.size() && !activeInHierarchy_; ++i)
        transform_.children_[i]->gameObject_->RefreshActive();
}

void GameObject::ChangeParent(Transform* newParent, bool worldPositionStays) {
    TreeChanged();  // the old parent's side
    Transform& t = transform_;
    // The world pose and the scene are read while the old parent is still linked, as they depend
    // on it.
    const Vector3 pos = t.position();
    const Quaternion rot = t.rotation();
    const Vector3 scale = t.lossyScale();
    const int scene = sceneId();

    if (t.parent_)
        t.DetachFromParent();
    else if (world_)
        world_->RemoveRoot(this);

    t.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(&t);
        TreeChanged();  // the new parent's side
    } else if (world_) {
        // A child that becomes a root stays in the scene its old root belonged to.
        sceneId_ = scene;
        world_->AddRoot(this);
    }

    if (worldPositionStays) {
        if (newParent) {
            t.localPosition_ = newParent->InverseTransformPoint(pos);
            t.localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * rot);
            const Vector3 ps = newParent->lossyScale();
            // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0
            // instead of dividing by it.
            t.localScale_ = Vector3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                                    ps.z != 0 ? scale.z / ps.z : 0);
        } else {
            t.localPosition_ = pos;
            t.localRotation_ = rot;
            t.localScale_ = scale;
        }
    }
    t.MarkDirty();
    // Comes last because it may run hooks, which then see the new parent and pose.
    RefreshActive();
}

int GameObject::RootIndex() const { return rootIndex_; }

void GameObject::SetRootIndex(int index) {
    if (!world_ || rootIndex_ < 0) return;
    auto& roots = world_->roots_;
    roots.erase(roots.begin() + rootIndex_);
    // Clamped after the removal: with three roots, index 9 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, this);
    for (size_t i = 0; i < roots.size(); ++i) roots[i]->rootIndex_ = static_cast<int>(i);
}

}  // namespace engine
