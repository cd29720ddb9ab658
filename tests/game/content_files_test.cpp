// Every reader of JSON from outside the program, fed text built to crash or flood it: a
// number past a double, a run of digits, nesting far past any real file. Each one refuses
// the file with one short message naming it and the game goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/Settings.h"
#include "engine/render/Material.h"
#include "engine/ui/InputScript.h"
#include "engine/platform/LocalAdNetwork.h"
#include "game/services/ModelConfigGameServer.h"
#include "game/services/ServerMgr.h"

namespace fs = std::filesystem;

namespace {

struct Hostile {
    const char* what;
    std::string text;
    bool refused = true;  // false: some readers may take it; none may repeat it at length
};

std::vector<Hostile> HostileTexts() {
    std::string children;
    for (int i = 0; i < 50000; ++i) children += R"({"name": "c", "children": [)";
    for (int i = 0; i < 50000; ++i) children += "]}";
    return {
        {"a number past a double", R"({"mixer": {"groups": [{"name": "Master", "volume": 1e400}]}, "wait": 1e400})"},
        {"a run of digits", R"({"layers": {"Default": )" + std::string(3000, '9') + "}}"},
        {"100,000 nested lists", "{\"v\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"50,000 nested children", R"({"name": "root", "children": [)" + children + "]}"},
        {"a name of 5,000 bytes", "{\"" + std::string(5000, 'n') + "\": 1, \"layers\": [{\"name\": \"" + std::string(5000, 'n') +
                                      "\", \"states\": [{\"name\": 5}]}], \"properties\": {\"" + std::string(5000, 'p') + "\": []}}", false},
        {"a script step of 5,000 bytes", "[{\"" + std::string(5000, 'a') + "\": 1}]", false},
    };
}

// A reader: loads the resource `path` (the file `file` under the content root) and says
// whether it took the text. Each case has a file of its own, as readers log a file once.
struct Reader {
    const char* what;
    const char* path;  // the case's number is appended
    std::function<bool(const std::string& path, const fs::path& file)> load;
};

class ContentFiles : public testing::Test {
protected:
    // One folder per process: ctest runs the cases of this fixture side by side.
    fs::path root = fs::path(RUINBOX_TEST_OUT) / ("hostile-content-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "Settings");
        fs::create_directories(root / "Anim");
        fs::create_directories(root / "Materials");
        fs::create_directories(root / "Weapons");
        engine::Resources::SetContentRoot(root);
    }
    void TearDown() override {
        engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
        engine::Settings::Reload();
        engine::Layers::Load();
        fs::remove_all(root);
    }
};

TEST_F(ContentFiles, EveryReaderRefusesHostileTextWithOneShortMessage) {
    const Reader readers[] = {
        {"mixer", "MainMixed",
         [](const std::string& path, const fs::path&) {
             engine::AudioMixer::ClearCache();
             return engine::AudioMixer::Load(path) != nullptr;
         }},
        {"animator controller", "Anim/Popup",
         [](const std::string& path, const fs::path&) {
             engine::AnimatorController::ClearCache();
             return engine::AnimatorController::Load(path) != nullptr;
         }},
        {"material", "Materials/Rock",
         [](const std::string& path, const fs::path&) {
             engine::Material::ClearCache();
             return engine::Material::Load(path) != nullptr;
         }},
        {"template", "Weapons/Asteroid",
         [](const std::string& path, const fs::path&) {
             engine::Template::ClearCache();
             return engine::Template::Load(path) != nullptr;
         }},
        {"layers", "Settings/layers", [](const std::string&, const fs::path&) { return engine::Layers::Load(); }},
        {"settings", "Settings/server",
         [](const std::string& path, const fs::path&) {
             engine::Settings::Reload();
             return engine::Settings::String(path.substr(9), "baseUrl", nullptr, "none") != "none";
         }},
        {"script", "run",
         [](const std::string&, const fs::path& file) {
             std::string error;
             auto script = engine::InputScript::Load(file, error);
             if (!script) engine::Log::Warn("{}", error);  // the runner logs it so
             return script != nullptr;
         }},
        {"configuration record", "config",
         [](const std::string&, const fs::path& file) {
             std::ifstream in(file, std::ios::binary);
             const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             std::string error;
             const bool ok = ModelConfigGameServer::FromJson(text, &error).has_value();
             if (!ok) engine::Log::Warn("configuration from {} ignored ({})", file.string(), error);
             return ok;
         }},
    };
    const std::vector<Hostile> texts = HostileTexts();
    for (const Reader& r : readers) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const Hostile& h = texts[i];
            SCOPED_TRACE(std::string(r.what) + ", " + h.what);
            // The layers file has one fixed name.
            const std::string path = r.path == std::string("Settings/layers") ? r.path : r.path + std::to_string(i);
            const fs::path file = root / (path + ".json");
            std::ofstream(file, std::ios::binary | std::ios::trunc) << h.text;
            engine::LogCapture log;
            const bool loaded = r.load(path, file);
            if (h.refused) {
                EXPECT_FALSE(loaded);
                EXPECT_EQ(log.lines().size(), 1u);
            }
            for (const auto& line : log.lines()) {
                EXPECT_NE(line.find(path), std::string::npos) << line.substr(0, 300);
                EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
            }
        }
    }
}

// Settings numbers far past what the code converts them to are clamped, never converted
// out of range.
TEST_F(ContentFiles, SettingNumbersPastTheirTypesAreClamped) {
    std::ofstream(root / "Settings/server.json") << R"({"maxBodyBytes": 1e300, "timeoutSeconds": 1e300})";
    std::ofstream(root / "Settings/ads.json") << R"({"localNetwork": {"noFillErrorCode": -1e300}})";
    engine::Settings::Reload();
    const ServerMgr server(nullptr);
    EXPECT_EQ(server.maxBodyBytes, size_t{1} << 30);
    EXPECT_EQ(engine::LocalAdNetwork::Options::FromSettings().noFillErrorCode, std::numeric_limits<int>::min());
}

}  // namespace
