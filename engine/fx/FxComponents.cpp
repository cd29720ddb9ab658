/*
 * Tells the component registry how to fill four effect components from template data, pairing each
 * type with a name and its settable members with field names. One function does it all through the
 * registry that ComponentRegistry::Get returns, so it has to run before anything looks these names
 * up. The four types share the sorting order they inherit from Drawable, which a small helper
 * exposes as if it were their own member.
 */
#include "engine/fx/FxComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/fx/LightningBoltEmitter.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"

namespace engine {

// Because sortingOrder is inherited, &T::sortingOrder would have a pointer type naming the base
// class that declares it, not T. The cast yields a pointer to a member of T, and compiles only
// while T derives from Drawable.
template <class T>
static int T::*Order() {
    return static_cast<int T::*>(&Drawable::sortingOrder);
}

void RegisterFxComponents() {
    auto& r = ComponentRegistry::Get();
    using P = ParticleSystem;
    // The strings are the template's keys and need not match the member: "material" fills
    // materialRef. A member can be renamed freely, but changing a string breaks templates that use
    // it.
    r.Register<P>("ParticleSystem")
        .Field("duration", &P::duration)
        .Field("loop", &P::loop)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("startLifetime", &P::startLifetime)
        .Field("startSize", &P::startSize)
        .Field("startSpeed", &P::startSpeed)
        .Field("startColor", &P::startColor)
        .Field("rateOverTime", &P::rateOverTime)
        .Field("bursts", &P::bursts)
        .Field("shape", &P::shape)
        .Field("radius", &P::radius)
        .Field("angle", &P::angle)
        .Field("gravityModifier", &P::gravityModifier)
        .Field("sizeOverLifetime", &P::sizeOverLifetime)
        .Field("colorOverLifetime", &P::colorOverLifetime)
        .Field("simulationSpace", &P::simulationSpace)
        .Field("maxParticles", &P::maxParticles)
        .Field("randomSeed", &P::randomSeed)
        .Field("material", &P::materialRef)
        .Field("sortingOrder", Order<P>());
    using L = LineRenderer;
    r.Register<L>("LineRenderer")
        .Field("positions", &L::positions)
        .Field("startWidth", &L::startWidth)
        .Field("endWidth", &L::endWidth)
        .Field("startColor", &L::startColor)
        .Field("endColor", &L::endColor)
        .Field("useWorldSpace", &L::useWorldSpace)
        .Field("loop", &L::loop)
        .Field("material", &L::materialRef)
        .Field("sortingOrder", Order<L>());
    using T = TrailRenderer;
    r.Register<T>("TrailRenderer")
        .Field("time", &T::time)
        .Field("startWidth", &T::startWidth)
        .Field("endWidth", &T::endWidth)
        .Field("startColor", &T::startColor)
        .Field("endColor", &T::endColor)
        .Field("minVertexDistance", &T::minVertexDistance)
        .Field("emitting", &T::emitting)
        .Field("material", &T::materialRef)
        .Field("sortingOrder", Order<T>());
    using B = LightningBoltEmitter;
    // A new setting on the component stays out of reach of templates until it has a Field entry
    // here.
    r.Register<B>("LightningBoltEmitter")
        .Field("generations", &B::generations)
        .Field("chaosFactor", &B::chaosFactor)
        .Field("forkChance", &B::forkChance)
        .Field("lifetime", &B::lifetime)
        .Field("width", &B::width)
        .Field("glowWidth", &B::glowWidth)
        .Field("coreColor", &B::coreColor)
        .Field("glowColor", &B::glowColor)
        .Field("intensity", &B::intensity)
        .Field("repeatInterval", &B::repeatInterval)
        .Field("startPosition", &B::startPosition)
        .Field("endPosition", &B::endPosition)
        .Field("randomSeed", &B::randomSeed)
        .Field("material", &B::materialRef)
        .Field("sortingOrder", Order<B>());
}

}  // namespace engine
