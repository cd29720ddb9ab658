#include "app/Registration.h"

#include "engine/platform/PlayerPrefs.h"
#include "game/city/CityReport.h"
#include "game/city/CityStress.h"
#include "game/city/UrbivexMgr.h"
#include "game/planet/PlanetReport.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameReport.h"

namespace ruinbox {

bool ConfigureGame(engine::World&, const AppOptions& options) {
    RegisterGameComponents();
    UrbivexMgr::cityWithoutGameRoot = options.city;
    engine::PlayerPrefs::SetDataDirectory(options.dataDir.empty() ? engine::PlayerPrefs::DefaultDataDirectory()
                                                                  : std::filesystem::path(options.dataDir));
    return true;
}

void AddGameReport(engine::World& world, nlohmann::json& report) {
    WriteGameReport(world, report);
    WritePlanetReport(world, report);
    WriteCityReport(world, report);
    if (CityStress::lastPeakLooseFractions >= 0 && report.contains("city"))
        report["city"]["peakLooseFractions"] = CityStress::lastPeakLooseFractions;
}

}  // namespace ruinbox
