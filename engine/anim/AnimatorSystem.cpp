/*
 * Subscribes to the animation phase and, each time it runs, drops refs whose animator is gone,
 * then advances the enabled ones by scaled or unscaled delta time.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace engine {

AnimatorSystem::AnimatorSystem(World& world) : WorldService(world) { world.Subscribe(Phase::Animation, this); }

AnimatorSystem::~AnimatorSystem() { world().Unsubscribe(this); }

void AnimatorSystem::Add(Animator* animator) {
    Ref<Animator> ref(animator);
    // A second entry would advance the same animator twice a frame.
    if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end()) animators_.push_back(ref);
}

void AnimatorSystem::Remove(Animator* animator) { std::erase(animators_, Ref<Animator>(animator)); }

void AnimatorSystem::OnPhase(Phase) {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.Get(); });
    // A copy: events enable and disable animators while we go.
    const std::vector<Ref<Animator>> now = animators_;
    const Time& t = world().time;
    for (const Ref<Animator>& ref : now) {
        Animator* a = ref.Get();
        // An earlier animator's events may have destroyed or disabled this one since the copy was
        // taken.
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Advance(a->unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    }
}

}  // namespace engine
