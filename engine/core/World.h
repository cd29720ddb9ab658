// The world owns every object in play, the active scene, the clock, routines and the
// per-world services (physics, tweens, renderer ...). World::Step runs one frame:
//
//   1 Input        services fill pointer state, UI hit-test
//   2 Main thread  posted callbacks and due real-time timers
//   3 Fixed steps  for every 0.02 s of scaled time: Phase::FixedStep (physics)
//   4 Update       Start for new components, then Update in creation order
//   5 Routines     resume those whose wait is over
//   6 Tweens       Phase::Tweens
//   7 LateUpdate   then Phase::Animation
//   8 Render       Phase::Render
//   9 End          release destroyed objects, perform a requested scene load
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/WorldService.h"

namespace engine {

class Template;

// Settings a scene file carries besides its objects.
struct SceneSettings {
    Vector3 gravity{0, -9.81f, 0};
    Color ambientColor{0.2f, 0.2f, 0.25f, 1};
    std::string skyMaterial;
    float fixedStep = 0.02f;
    nlohmann::json extra = nlohmann::json::object();  // anything else, for the modules
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Fixed steps one frame may run, however small the step or long the hitch.
    static constexpr int kMaxFixedStepsPerFrame = 64;

    // The world being stepped (or the last one made); game code that needs "the" world.
    static World* Current();
    void MakeCurrent();

    Time time;
    Input input;
    SceneSettings sceneSettings;

    // Counts changes to the set and order of live objects and components: created,
    // destroyed, (de)activated, enabled or disabled, re-parented or re-ordered, scenes
    // loaded. Caches built from the hierarchy (the UI layout) compare it to stay valid.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }

    // --- objects ---
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Clone a template's tree. Without a pose the template's own root pose is kept.
    GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // Clone a live object's tree (its components by their registered types).
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // Disables the object (and subtree) at once; Refs resolve null; memory goes at frame end.
    void Destroy(GameObject* obj);
    void Destroy(Component* component);
    // The object's root survives scene loads from now on.
    void DontDestroyOnLoad(GameObject* obj);
    // First active object by name, or by path of names from a root ("Canvas/bt_play").
    GameObject* Find(std::string_view nameOrPath) const;
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // --- scenes ---
    // Loads content/Scenes/<name>.json at the end of this frame (or now, if no frame runs).
    void LoadScene(std::string name);
    // Loads at once; false (and nothing changed) when the scene file is missing or bad.
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    const std::string& activeSceneName() const { return sceneName_; }
    int activeSceneId() const { return sceneId_; }

    // --- frame ---
    void Step(float realDt);
    bool inFrame() const { return inFrame_; }
    RoutineScheduler& routines() { return routines_; }
    MainThreadQueue& mainThread() { return mainThread_; }

    // --- services ---
    template <class T>
    T& Service() {
        auto it = services_.find(typeid(T));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto svc = std::make_unique<T>(*this);
        T& ref = *svc;
        services_.emplace(typeid(T), std::move(svc));
        serviceOrder_.push_back(&ref);
        return ref;
    }
    template <class T>
    T* FindService() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void Subscribe(Phase phase, WorldService* service);
    void Unsubscribe(WorldService* service);

    // Called by GameObject; not for game code.
    void RegisterComponent(Component* c);
    void NotifyEnabled(Component* c);
    // A component was started, enabled or disabled: whether the update passes call it.
    void RefreshRunnable(Component* c);

private:
    uint64_t hierarchyVersion_ = 1;
    friend class GameObject;
    GameObject* CreateRaw(std::string name);
    GameObject* CloneTree(const GameObject& src, Transform* parent);
    void AddRoot(GameObject* obj);
    void RemoveRoot(GameObject* obj);
    void DestroyNow(GameObject* obj);
    // Stops, notifies and unlists a component that is going away (memory goes at frame end).
    void Retire(Component* c);
    void RunPhase(Phase phase);
    void RunUpdates(bool late);
    template <bool Late>
    void RunHooks();
    void ReleaseDestroyed();
    // Drops the null slots of an update list, keeping its order and each component's index.
    static void Compact(std::vector<Component*>& list, int Component::*index);
    // Whether the update passes call c: started and enabled.
    static bool Runnable(const Component* c);
    // The runnable flags of an update list, made anew from its components.
    static void ResetRunnable(const std::vector<Component*>& list, std::vector<uint8_t>& flags);
    void DestroySceneObjects();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    // Components that may have an Update / LateUpdate, in creation order; null where removed
    // (or found to have none).
    std::vector<Component*> behaviours_;
    std::vector<Component*> lateBehaviours_;
    // Beside each list, whether its component is started and enabled: most entries belong to
    // pooled objects waiting inactive, and the passes skip them without touching them.
    std::vector<uint8_t> runnable_;
    std::vector<uint8_t> lateRunnable_;
    std::vector<Component*> pendingStart_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    bool behavioursHoles_ = false;
    std::unordered_map<std::type_index, std::unique_ptr<WorldService>> services_;
    std::vector<WorldService*> serviceOrder_;
    std::vector<WorldService*> phaseSubscribers_[static_cast<int>(Phase::Count)];
    RoutineScheduler routines_{time};
    MainThreadQueue mainThread_;
    double fixedAccumulator_ = 0;
    std::string sceneName_;
    std::string pendingScene_;
    int sceneId_ = 1;
    bool inFrame_ = false;
    bool tearingDown_ = false;
};

}  // namespace engine
