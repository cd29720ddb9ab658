/*
 * Builds the five cast masks together in one function-local static and hands each out by value.
 * The layer table is read on the first accessor call, not at program start, so later changes to it
 * do not reach the masks.
 */
#include "game/shell/LayermaskMgr.h"

namespace {
struct Masks {
    engine::LayerMask corePlanet, surfacePlanet, coreShieldMix, debris, debrisAndGround;
};

const Masks& Get() {
    using L = LayermaskMgr;
    // Filled by position: the entries must keep the field order of Masks, because all five share
    // one type and a swap would still compile.
    static const Masks m{
        engine::Layers::GetMask({L::Layer_CorePlanet}),
        engine::Layers::GetMask({L::Layer_SurfacePlanet}),
        engine::Layers::GetMask({L::Layer_CorePlanet, L::Layer_Shield}),
        engine::Layers::GetMask({L::Layer_Debris, L::Layer_Car, L::Layer_Road}),
        engine::Layers::GetMask({L::Layer_Debris, L::Layer_Ground}),
    };
    return m;
}
}  // namespace

engine::LayerMask LayermaskMgr::maskCorePlanet() { return Get().corePlanet; }
engine::LayerMask LayermaskMgr::maskSurfacePlanet() { return Get().surfacePlanet; }
engine::LayerMask LayermaskMgr::maskCoreShieldMix() { return Get().coreShieldMix; }
engine::LayerMask LayermaskMgr::maskDebris() { return Get().debris; }
engine::LayerMask LayermaskMgr::maskDebrisAndGround() { return Get().debrisAndGround; }
