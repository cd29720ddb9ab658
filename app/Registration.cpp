#include "app/Registration.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Font.h"
#include "game/city/CityReport.h"
#include "game/city/CityStress.h"
#include "game/city/UrbivexMgr.h"
#include "game/planet/PlanetLookCache.h"
#include "game/planet/PlanetReport.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameReport.h"

namespace ruinbox {

namespace {

// An explicit --data-dir must be a folder we can use: made when missing, refused (naming it)
// when it is a file or cannot be made, before anything is stored there.
bool PrepareDataFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder)) return true;
    if (std::filesystem::exists(folder))
        engine::Log::Error("--data-dir '{}' is not a folder", folder.string());
    else
        engine::Log::Error("--data-dir '{}' cannot be created: {}", folder.string(), ec ? ec.message() : "unknown error");
    return false;
}

}  // namespace

bool ConfigureGame(engine::World&, const AppOptions& options) {
    RegisterGameComponents();
    if (!options.dataDir.empty() && !PrepareDataFolder(options.dataDir)) return false;
    UrbivexMgr::cityWithoutGameRoot = options.city;
    engine::PlayerPrefs::SetDataDirectory(options.dataDir.empty() ? engine::PlayerPrefs::DefaultDataDirectory()
                                                                  : std::filesystem::path(options.dataDir));
    // The baked font atlas is kept between runs: the next start reads it instead of baking.
    engine::Font::SetCacheDirectory(engine::PlayerPrefs::DataDirectory() / "cache");
    // So are the planets' surface, cloud and ring maps: a start or switch reads them.
    PlanetLookCache::SetFolder(engine::PlayerPrefs::DataDirectory() / "cache");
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
