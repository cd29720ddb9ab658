/*
 * Gathers the registration calls of the engine modules and the game's own modules into one
 * function, engine modules first. It keeps no state and checks nothing itself.
 */
#include "game/shell/GameComponents.h"

#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIRegistration.h"
#include "engine/voxel/VoxelRegistration.h"
#include "game/city/CityComponents.h"
#include "game/city_attackers/CityAttackerComponents.h"
#include "game/planet/PlanetComponents.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/ScreenComponents.h"

void RegisterGameComponents() {
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterFxComponents();
    engine::RegisterUIComponents();
    engine::RegisterAnimComponents();
    engine::RegisterAudioComponents();
    engine::RegisterVoxelComponents();
    engine::RegisterPaintComponents();
    // From here on come the game's own types. A new module with components needs its register call
    // in this function, because callers rely on this one entry point for the whole set.
    RegisterShellComponents();
    RegisterScreenComponents();
    RegisterPlanetComponents();  // with the planet strikes
    RegisterCityComponents();    // with the city strike bases
    RegisterCityAttackerComponents();
}
