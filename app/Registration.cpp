#include "app/Registration.h"

#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/fx/FxComponents.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIRegistration.h"
#include "game/shell/ShellComponents.h"

namespace ruinbox {

void RegisterAllComponents() {
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterFxComponents();
    engine::RegisterUIComponents();
    engine::RegisterAnimComponents();
    engine::RegisterAudioComponents();
    RegisterShellComponents();
}

bool ConfigureGame(engine::World&, const AppOptions& options) {
    RegisterAllComponents();
    engine::PlayerPrefs::SetDataDirectory(options.dataDir.empty() ? engine::PlayerPrefs::DefaultDataDirectory()
                                                                  : std::filesystem::path(options.dataDir));
    return true;
}

void AddGameReport(engine::World&, nlohmann::json&) {}

}  // namespace ruinbox
