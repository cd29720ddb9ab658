#include "engine/anim/AnimRegistration.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentRegistry::Get()
        .Register<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("layers", &Animator::layers)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Field("speed", &Animator::speed);
}

}  // namespace engine
