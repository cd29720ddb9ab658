// Advances every enabled Animator of a world once a frame, in Phase::Animation (after
// LateUpdate). Animators enrol themselves when enabled; nothing to call by hand.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/WorldService.h"

namespace engine {

class Animator;

class AnimatorSystem : public WorldService {
public:
    explicit AnimatorSystem(World& world);
    ~AnimatorSystem() override;
    void OnPhase(Phase phase) override;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    std::size_t count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
