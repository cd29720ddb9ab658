// Base of every behaviour an object carries. The world calls the hooks:
//   Awake      once, the first time the object is active in the hierarchy
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  each time it stops being active and enabled
//   OnDestroy  once, when destroyed (only if it was awoken)
//   OnCollisionEnter / OnTriggerEnter / OnTriggerStay   from physics
// A subclass that overrides a hook calls the base first when the base does work.
// Components are copyable: a template's prototype is cloned field by field.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    World* world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines belong to this component's object: they stop when it is disabled or destroyed.
    // Starting one on an inactive object does nothing and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The world calls Update and LateUpdate only on components whose class overrides them:
    // these base bodies tell it the first time they run. Overrides never call them.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}

private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;
    friend struct TemplateParser;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool startQueued_ = false;   // waiting in the world's list for its Start
    bool noUpdate_ = false;      // the class does not override Update
    bool noLateUpdate_ = false;  // ... nor LateUpdate
    int routineCount_ = 0;
    int updateIndex_ = -1;       // slot in the world's update list
    int lateIndex_ = -1;         // slot in the world's late-update list
};

}  // namespace engine

// Component::GetComponent is defined at the end of GameObject.h.
