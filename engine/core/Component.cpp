/*
 * Reaches the transform, world and routine scheduler through gameObject_, which may be null.
 * SetEnabled uses enableCalled_ to keep OnEnable and OnDisable alternating, and runs neither hook
 * while the object is inactive or destroyed.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

// Only the enabled flag is carried over; the copy begins with no object, not awoken and in no
// update list.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform() : nullptr; }

World* Component::world() const { return gameObject_ ? gameObject_->world() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject_) gameObject_->TreeChanged();
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return;
    if (value && !enableCalled_) {
        enableCalled_ = true;
        gameObject_->world()->NotifyEnabled(this);
        OnEnable();
    } else if (!value && enableCalled_) {
        // Cleared before the hook, so a SetEnabled(true) made inside OnDisable can enable the
        // component again.
        enableCalled_ = false;
        if (World* w = gameObject_->world()) w->RefreshRunnable(this);
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return {};
    return gameObject_->world()->routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle && gameObject_ && gameObject_->world()) gameObject_->world()->routines().Stop(handle);
    // Emptied even when there is no world to ask, so the caller never keeps a stale handle.
    handle = {};
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0 && gameObject_ && gameObject_->world()) gameObject_->world()->routines().StopAll(this);
}

}  // namespace engine
