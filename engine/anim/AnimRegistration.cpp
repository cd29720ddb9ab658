/*
 * Enters Animator and BoneChainRig in the ComponentRegistry under string names, with member
 * pointers through which their listed fields can be reached by name.
 */
#include "engine/anim/AnimRegistration.h"

#include "engine/anim/Animator.h"
#include "engine/anim/BoneChainRig.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentRegistry::Get()
        .Register<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("layers", &Animator::layers)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Field("speed", &Animator::speed);
    // ResetChain is registered as a method, beside the data fields, so it too has a name.
    ComponentRegistry::Get()
        .Register<BoneChainRig>("BoneChainRig")
        .Field("leader", &BoneChainRig::leader)
        .Field("bones", &BoneChainRig::bones)
        .Field("spacing", &BoneChainRig::spacing)
        .Field("alignBones", &BoneChainRig::alignBones)
        .Field("forwardAxis", &BoneChainRig::forwardAxis)
        .Method("ResetChain", &BoneChainRig::ResetChain);
}

}  // namespace engine
