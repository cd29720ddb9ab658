#include "app/Registration.h"

#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIRegistration.h"
#include "engine/voxel/VoxelRegistration.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetReport.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/shell/GameReport.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/ScreenComponents.h"

namespace ruinbox {

void RegisterAllComponents() {
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterFxComponents();
    engine::RegisterUIComponents();
    engine::RegisterAnimComponents();
    engine::RegisterAudioComponents();
    engine::RegisterVoxelComponents();
    engine::RegisterPaintComponents();
    RegisterShellComponents();
    RegisterScreenComponents();
    RegisterPlanetComponents();
    RegisterPlanetStrikeComponents();
}

bool ConfigureGame(engine::World&, const AppOptions& options) {
    RegisterAllComponents();
    engine::PlayerPrefs::SetDataDirectory(options.dataDir.empty() ? engine::PlayerPrefs::DefaultDataDirectory()
                                                                  : std::filesystem::path(options.dataDir));
    return true;
}

void AddGameReport(engine::World& world, nlohmann::json& report) {
    WriteGameReport(world, report);
    WritePlanetReport(world, report);
}

}  // namespace ruinbox
