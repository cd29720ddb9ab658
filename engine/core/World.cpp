/*
 * Owns the objects of a running world and drives them frame by frame. Objects are made bare,
 * linked to a parent or the root list, and only then activated; an enabled component is queued for
 * Start and after it takes part in the update passes. Step fixes the order of a frame, from input
 * through fixed steps, updates and rendering to clean-up and a requested scene change. Destroying
 * runs the callbacks and unlinks at once, but memory is kept until ReleaseDestroyed, so pointers
 * held during a frame stay valid.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SlotList.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
World*& CurrentWorld() {
    static World* current = nullptr;
    return current;
}
}  // namespace

World::World() {
    MainThread::Adopt();
    // Room set aside up front, so the per-frame lists seldom have to grow.
    behaviours_.reserve(1024);
    lateBehaviours_.reserve(1024);
    runnable_.reserve(1024);
    lateRunnable_.reserve(1024);
    pendingStart_.reserve(256);
    MakeCurrent();
}

World::~World() {
    tearingDown_ = true;
    // Objects first, while the services their OnDestroy talks to still exist.
    while (!roots_.empty()) Destroy(roots_.back());
    while (!objects_.empty()) Destroy(objects_.back().get());
    // Frees the objects, and the components they still own, while the services are alive.
    graveyard_.clear();
    deadComponents_.clear();
    // Services go in reverse order of serviceOrder_, which the map could not give by itself. Each
    // is reset in place, so the map keeps its entries until the clear below.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        for (auto& [type, svc] : services_) {
            if (svc.get() == *it) {
                svc.reset();
                break;
            }
        }
    }
    services_.clear();
    // Another world may have become current meanwhile; that one is left in place.
    if (CurrentWorld() == this) CurrentWorld() = nullptr;
}

World* World::Current() { return CurrentWorld(); }
void World::MakeCurrent() { CurrentWorld() = this; }

// ---------------------------------------------------------------- objects

GameObject* World::CreateRaw(std::string name) {
    // The object is neither a root nor a child yet. The caller must link it and then call
    // RefreshActive.
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->world_ = this;
    raw->sceneId_ = sceneId_;
    // Its position in objects_, which lets DestroyNow take it out without a search.
    raw->worldIndex_ = static_cast<int>(objects_.size());
    objects_.push_back(std::move(obj));
    HierarchyChanged();
    return raw;
}

void World::AddRoot(GameObject* obj) {
    obj->rootIndex_ = static_cast<int>(roots_.size());
    roots_.push_back(obj);
}

// Keeps the order of the other roots and renumbers those behind: removing A from [A, B, C] leaves
// B at 0 and C at 1. An index of -1 means not a root, so a second call does nothing.
void World::RemoveRoot(GameObject* obj) {
    if (obj->rootIndex_ < 0) return;
    roots_.erase(roots_.begin() + obj->rootIndex_);
    for (size_t i = obj->rootIndex_; i < roots_.size(); ++i) roots_[i]->rootIndex_ = static_cast<int>(i);
    obj->rootIndex_ = -1;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    ENGINE_MAIN_THREAD_ONLY("World::CreateGameObject");
    GameObject* obj = CreateRaw(std::move(name));
    if (parent) {
        obj->transform_.parent_ = parent;
        parent->children_.push_back(&obj->transform_);
        parent->gameObject_->TreeChanged();
        obj->transform_.MarkDirty();
    } else {
        AddRoot(obj);
    }
    // Last, because whether the object is active depends on the parent linked above.
    obj->RefreshActive();
    return obj;
}

// The flag lists run parallel to the component lists: runnable_[i] speaks for behaviours_[i]. All
// four must grow together, and the flags start at 0 because the component has not started.
void World::RegisterComponent(Component* c) {
    c->updateIndex_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back(c);
    c->lateIndex_ = static_cast<int>(lateBehaviours_.size());
    lateBehaviours_.push_back(c);
    runnable_.push_back(0);
    lateRunnable_.push_back(0);
}

// Accepts null because the lists hold null slots until they are compacted.
bool World::Runnable(const Component* c) { return c && c->started_ && c->enableCalled_; }

void World::RefreshRunnable(Component* c) {
    const uint8_t runnable = Runnable(c) ? 1 : 0;
    // A negative index means the component has already left that list.
    if (c->updateIndex_ >= 0) runnable_[static_cast<size_t>(c->updateIndex_)] = runnable;
    if (c->lateIndex_ >= 0) lateRunnable_[static_cast<size_t>(c->lateIndex_)] = runnable;
}

// Rebuilds the flags from the components, since after compaction the old flags no longer line up
// with their slots.
void World::ResetRunnable(const std::vector<Component*>& list, std::vector<uint8_t>& flags) {
    flags.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) flags[i] = Runnable(list[i]) ? 1 : 0;
}

void World::NotifyEnabled(Component* c) {
    RefreshRunnable(c);
    // startQueued_ keeps a component that is switched off and on again before its Start from being
    // queued twice.
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

// Copies the subtree without activating it. Callers run RefreshActive on the top afterwards, so
// activation finds the whole tree in place and the final pose set.
GameObject* World::CloneTree(const GameObject& src, Transform* parent) {
    GameObject* obj = CreateRaw(src.name);
    obj->tag = src.tag;
    obj->layer = src.layer;
    obj->activeSelf_ = src.activeSelf_;
    // The fields are written directly, with one MarkDirty below in place of one per setter.
    Transform& t = obj->transform_;
    t.localPosition_ = src.transform_.localPosition_;
    t.localRotation_ = src.transform_.localRotation_;
    t.localScale_ = src.transform_.localScale_;
    if (parent) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
        parent->gameObject_->TreeChanged();
    } else {
        AddRoot(obj);
    }
    t.MarkDirty();
    obj->components_.reserve(src.components_.size());
    for (const auto& c : src.components_) {
        // A destroyed component can still be in the list, for instance while its own OnDestroy
        // runs.
        if (c->destroyed_) continue;
        std::unique_ptr<Component> copy = ComponentRegistry::Get().Clone(*c);
        if (!copy) {
            const Component& original = *c;
            Log::WarnOnce(std::string("clone:") + typeid(original).name(), "component on '{}' has no registered type; not copied",
                          src.name);
            continue;
        }
        copy->gameObject_ = obj;
        RegisterComponent(copy.get());
        obj->components_.push_back(std::move(copy));
        obj->ComponentsChanged();
    }
    for (const Transform* child : src.transform_.children_) CloneTree(*child->gameObject_, &t);
    return obj;
}

GameObject* World::Instantiate(const Template& tmpl, Transform* parent) {
    ENGINE_MAIN_THREAD_ONLY("World::Instantiate");
    GameObject* obj = CloneTree(tmpl.root(), parent);
    obj->RefreshActive();
    return obj;
}

GameObject* World::Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    GameObject* obj = CloneTree(tmpl.root(), parent);
    // Placed before activation, so callbacks run by RefreshActive see this pose and not the
    // template's.
    obj->transform_.SetPositionAndRotation(position, rotation);
    obj->RefreshActive();
    return obj;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    ENGINE_MAIN_THREAD_ONLY("World::Instantiate");
    GameObject* obj = CloneTree(original, parent);
    // Without a parent the copied local pose would lose what the original's parents add. An
    // original at local (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) has its clone
    // put at (6, 0, 0). With a parent the local values are kept.
    if (!parent) obj->transform_.SetPositionAndRotation(original.transform().position(), original.transform().rotation());
    obj->RefreshActive();
    return obj;
}

void World::Retire(Component* c) {
    c->StopAllRoutines();
    // Set before OnDestroy, so a Destroy call made from there returns early.
    c->destroyed_ = true;
    if (c->gameObject_) c->gameObject_->ComponentsChanged();
    if (c->awoken_) c->OnDestroy();
    c->MarkDead();
    // The slot is nulled, not erased: an update pass may be walking the list, and the other
    // components' indexes must stay right.
    if (c->updateIndex_ >= 0) {
        behaviours_[c->updateIndex_] = nullptr;
        runnable_[c->updateIndex_] = 0;
        behavioursHoles_ = true;
        c->updateIndex_ = -1;
    }
    if (c->lateIndex_ >= 0) {
        lateBehaviours_[c->lateIndex_] = nullptr;
        lateRunnable_[c->lateIndex_] = 0;
        behavioursHoles_ = true;
        c->lateIndex_ = -1;
    }
}

void World::Destroy(Component* c) {
    ENGINE_MAIN_THREAD_ONLY("World::Destroy");
    if (!c || c->destroyed_ || !c->gameObject_) return;
    c->gameObject_->TreeChanged();
    GameObject* obj = c->gameObject_;
    if (c->enableCalled_) {
        // Cleared before OnDisable runs, so the component already counts as disabled inside its
        // own callback.
        c->enableCalled_ = false;
        RefreshRunnable(c);
        c->OnDisable();
    }
    Retire(c);
    auto& list = obj->components_;
    // Looked up only now, because the callbacks above may have changed the list.
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Kept alive here because the component may be running its own method at this moment;
        // ReleaseDestroyed frees it.
        deadComponents_.push_back(std::move(*it));
        list.erase(it);
        obj->ComponentsChanged();
    }
}

void World::Destroy(GameObject* obj) {
    ENGINE_MAIN_THREAD_ONLY("World::Destroy");
    if (!obj || obj->destroyed_ || obj->world_ != this) return;
    obj->TreeChanged();
    // Disable the whole subtree first so every OnDisable sees a consistent world.
    obj->destroyed_ = true;
    obj->RefreshActive();
    DestroyNow(obj);
    // Only the top is unlinked. The objects below keep their links to each other, as they are
    // released together.
    if (obj->transform_.parent_)
        obj->transform_.DetachFromParent();
    else
        RemoveRoot(obj);
}

void World::DestroyNow(GameObject* obj) {
    obj->destroyed_ = true;
    if (obj->activeInHierarchy_) obj->Deactivate();
    // Components stay owned by their object, and a parent's are retired before those of its
    // children.
    for (auto& c : obj->components_) {
        if (!c->destroyed_) Retire(c.get());
    }
    for (Transform* child : obj->transform_.children_) DestroyNow(child->gameObject_);
    obj->MarkDead();
    // Move ownership to the graveyard; the memory stays valid until the end of the frame.
    const int index = obj->worldIndex_;
    if (index >= 0) {
        std::unique_ptr<GameObject> owned = std::move(objects_[index]);
        // The last object fills the gap, so nothing else moves: taking A out of [A, B, C] gives
        // [C, B], with C's index set to 0. If the object is itself the last, there is nothing to
        // move.
        if (static_cast<size_t>(index) + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->worldIndex_ = index;
        }
        objects_.pop_back();
        owned->worldIndex_ = -1;
        graveyard_.push_back(std::move(owned));
    }
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Only the root is marked, because DestroySceneObjects looks at roots alone. Passing a child
    // therefore keeps its whole tree.
    Transform* root = obj->transform_.root();
    root->gameObject_->sceneId_ = GameObject::kPersistentScene;
}

// A path with '/' must start at an active root, and each active root of that name is tried in
// turn. A plain name is matched against the roots first, then against the objects below them.
GameObject* World::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (!root->activeInHierarchy_) continue;
        if (slash != std::string_view::npos) {
            if (root->name != first) continue;
            Transform* t = root->transform_.Find(path.substr(slash + 1));
            // Transform::Find also walks through inactive objects, so the result is checked here.
            if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
            continue;
        }
        if (root->name == path) return root;
    }
    if (slash != std::string_view::npos) return nullptr;
    // Not a root: search every active object, depth-first in root order.
    struct Search {
        static GameObject* In(const Transform& t, std::string_view name) {
            for (Transform* c : t.children()) {
                GameObject* g = c->gameObject();
                if (!g->activeInHierarchy()) continue;
                if (g->name == name) return g;
                if (GameObject* found = In(*c, name)) return found;
            }
            return nullptr;
        }
    };
    for (GameObject* root : roots_)
        if (root->activeInHierarchy_)
            if (GameObject* g = Search::In(root->transform_, path)) return g;
    return nullptr;
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(std::string name) {
    // During a frame the name only waits for the end of Step, since hooks may still be using the
    // old objects. A later request in the same frame replaces it.
    if (inFrame_)
        pendingScene_ = std::move(name);
    else
        LoadSceneNow(name);
}

void World::DestroySceneObjects() {
    // Collected first because Destroy changes roots_. If one object's OnDestroy destroys another
    // on this list, the pointer still holds, as memory is released later, and Destroy ignores the
    // repeat.
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots_)
        if (root->sceneId_ != GameObject::kPersistentScene) doomed.push_back(root);
    for (GameObject* g : doomed) Destroy(g);
}

bool World::LoadSceneNow(const std::string& name, std::string* errorOut) {
    HierarchyChanged();
    std::string error;
    // Loaded before anything is torn down, so a failed load leaves the running scene as it was.
    auto scene = SceneAsset::Load(name, error);
    if (!scene) {
        Log::Error("{}", error);
        if (errorOut) *errorOut = error;
        return false;
    }
    MakeCurrent();
    DestroySceneObjects();
    // Within a frame, callers further up may still hold the old objects, so their release is left
    // to Step.
    if (!inFrame_) ReleaseDestroyed();
    // Raised before cloning, because CreateRaw stamps new objects with it.
    ++sceneId_;
    sceneName_ = name;
    sceneSettings = scene->settings;
    time.fixedDeltaTime = scene->settings.fixedStep;
    // All roots are cloned before the first is activated, so its callbacks run with the whole
    // scene built. One of them may destroy a later root, hence the IsAlive test.
    std::vector<GameObject*> created;
    for (const auto& root : scene->roots) created.push_back(CloneTree(root->root(), nullptr));
    for (GameObject* g : created)
        if (g->IsAlive()) g->RefreshActive();
    RunPhase(Phase::SceneLoaded);
    return true;
}

// ---------------------------------------------------------------- frame

void World::Subscribe(Phase phase, WorldService* service) {
    auto& list = phaseSubscribers_[static_cast<int>(phase)];
    // A second subscription to the same phase is ignored. Services are called in the order they
    // subscribed.
    if (std::find(list.begin(), list.end(), service) == list.end()) list.push_back(service);
}

void World::Unsubscribe(WorldService* service) {
    for (auto& list : phaseSubscribers_) std::erase(list, service);
}

void World::RunPhase(Phase phase) {
    auto& list = phaseSubscribers_[static_cast<int>(phase)];
    // Walked by index with the size read anew each time, since a service may subscribe another
    // while the phase runs; that one is then called in the same pass.
    for (size_t i = 0; i < list.size(); ++i) list[i]->OnPhase(phase);
}

void World::RunUpdates(bool late) {
    if (!late && !pendingStart_.empty()) {
        // Start runs for everything enabled before this frame's Update pass.
        std::vector<Component*> starting;
        // Components enabled by a Start go into the emptied list and wait for the next frame.
        starting.swap(pendingStart_);
        for (Component* c : starting) {
            c->startQueued_ = false;  // one that is not enabled now queues again when it is
            if (c->started_ || c->destroyed_ || !c->enableCalled_) continue;
            // Set before Start, so being enabled again inside it does not queue the component once
            // more.
            c->started_ = true;
            RefreshRunnable(c);
            c->Start();
        }
        // Swapped back only if nothing was queued meanwhile; otherwise those entries would be
        // lost.
        if (pendingStart_.empty()) {
            starting.clear();
            pendingStart_.swap(starting);  // keep the capacity
        }
    }
    if (late)
        RunHooks<true>();
    else
        RunHooks<false>();
}

template <bool Late>
void World::RunHooks() {
    // Most components (renderers, colliders, UI parts) have no per-frame hook: each leaves the
    // list the first time its class's base hook runs, so the pass walks only the ones that do.
    // One loop per pass, so the list and the flags it reads are fixed when it is compiled.
    std::vector<Component*>& list = Late ? lateBehaviours_ : behaviours_;
    std::vector<uint8_t>& runnable = Late ? lateRunnable_ : runnable_;
    // Pointers to members pick the fields for this pass, so one body serves both lists.
    constexpr bool Component::*noHook = Late ? &Component::noLateUpdate_ : &Component::noUpdate_;
    constexpr int Component::*index = Late ? &Component::lateIndex_ : &Component::updateIndex_;
    const size_t n = list.size();  // components added by a hook wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        if (!runnable[i]) continue;  // read through the vectors: a hook may grow them
        Component* c = list[i];
        if (!Runnable(c)) continue;
        if constexpr (Late)
            c->LateUpdate();
        else
            c->Update();
        // A hook may have destroyed its own component. Retire has then set the index to -1 and
        // emptied the slot, so there is nothing left to do.
        if (c->*noHook && c->*index >= 0) {
            const size_t at = static_cast<size_t>(c->*index);
            list[at] = nullptr;
            runnable[at] = 0;
            c->*index = -1;
            behavioursHoles_ = true;
        }
    }
}

void World::Compact(std::vector<Component*>& list, int Component::*index) {
    CloseGaps(list, [index](Component* c) -> int& { return c->*index; });
}

// Must not run while an update pass is walking the lists, because compaction shifts their slots. A
// component waiting for Start has run no hook and so is still in its lists; retiring it sets
// behavioursHoles_, which is why that flag also guards the clean-up of pendingStart_.
void World::ReleaseDestroyed() {
    // Forget pointers to destroyed components before their memory goes.
    if (behavioursHoles_) std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    if (!graveyard_.empty() || !deadComponents_.empty()) HierarchyChanged();
    graveyard_.clear();
    deadComponents_.clear();
    if (behavioursHoles_) {
        // Turns [A, null, C] into [A, C] and gives C index 1. The flags are rebuilt afterwards to
        // match.
        Compact(behaviours_, &Component::updateIndex_);
        Compact(lateBehaviours_, &Component::lateIndex_);
        ResetRunnable(behaviours_, runnable_);
        ResetRunnable(lateBehaviours_, lateRunnable_);
        behavioursHoles_ = false;
    }
}

void World::Step(float realDt) {
    MakeCurrent();
    inFrame_ = true;
    // Written as a negated test so that NaN is caught along with negative values. Infinity needs
    // the second check.
    if (!(realDt >= 0) || !std::isfinite(realDt)) realDt = 0;
    time.unscaledDeltaTime = realDt;
    time.unscaledTime += realDt;
    const float scale = std::max(0.0f, time.timeScale);
    // Cut short first and scaled afterwards: a hitch of 0.5 s at scale 2 counts as 1/3 s, giving
    // about 0.67 s. Unscaled time keeps the full 0.5 s.
    time.deltaTime = std::min(realDt, time.maximumDeltaTime) * scale;
    time.time += time.deltaTime;
    ++time.frameCount;

    RunPhase(Phase::Input);
    mainThread_.Drain(time.unscaledTime);

    if (scale > 0 && time.fixedDeltaTime > 0) {
        // Whole steps are taken out and the rest is carried over: 0.05 s at a step of 0.02 s runs
        // two steps and keeps 0.01 s.
        fixedAccumulator_ += time.deltaTime;
        // Cap the catch-up so a long hitch cannot snowball into ever longer frames, and so a
        // tiny step (whatever set it) costs a bounded number of steps per frame.
        const double wanted = std::ceil(double(time.maximumDeltaTime) * std::max(1.0f, scale) / time.fixedDeltaTime) + 1;
        // With the default clock at scale 1, wanted is ceil(16.67) + 1 = 18. The limit is applied
        // while the value is still a double, because a huge quotient would not fit in an int.
        int budget = static_cast<int>(std::min(wanted, double(kMaxFixedStepsPerFrame)));
        // Lets a step run when rounding has left the accumulator a hair below the step length.
        const double eps = 1e-7;
        while (fixedAccumulator_ + eps >= time.fixedDeltaTime && budget-- > 0) {
            fixedAccumulator_ -= time.fixedDeltaTime;
            // Advanced before the phase, so subscribers read the time of the step they are
            // running.
            time.fixedTime += time.fixedDeltaTime;
            RunPhase(Phase::FixedStep);
        }
        // When the budget is used up, the time left over is dropped and not carried into the next
        // frame.
        if (budget <= 0) fixedAccumulator_ = 0;
    }

    // Routines and tweens run between the two passes, so LateUpdate sees what both have moved.
    RunUpdates(false);
    routines_.ResumeDue();
    RunPhase(Phase::Tweens);
    RunUpdates(true);
    RunPhase(Phase::Animation);
    RunPhase(Phase::Render);
    RunPhase(Phase::EndOfFrame);

    input.BeginFrame();
    // Cleared before the scene change, so LoadSceneNow releases the old objects at once.
    inFrame_ = false;
    ReleaseDestroyed();
    if (!pendingScene_.empty()) {
        // Taken out first, so the request is already gone when the new scene's callbacks run.
        std::string scene = std::move(pendingScene_);
        pendingScene_.clear();
        LoadSceneNow(scene);
    }
}

}  // namespace engine
