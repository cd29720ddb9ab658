// The configuration record: built-in defaults, stored texts from an earlier run, and
// updates downloaded from a real HTTP server on loopback.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/services/ModelConfigGameServer.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/services/ServerMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefsMgr.h"
#include "support/LoopbackHttpServer.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// Builds a root with preferences, a downloader and the configuration manager over an empty data
// directory. Tests put text into the preferences, call LoadDefaultConfig or RunUpdate, then
// compare both the records and what is stored.
class RemoteConfigTest : public testing::Test {
protected:
    void SetUp() override {
        // A value inherited from the shell would send the downloads elsewhere. Tests set it after
        // the managers exist, so it takes effect at the update, not at construction.
        unsetenv("RUINBOX_CONFIG_SERVER");
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        PlayerPrefs::SetDataDirectory(dir);
        gm = world.CreateGameObject("GameMgr")->AddComponent<GameMgr>();
        gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
        server = std::make_unique<ServerMgr>(gm);
        config = std::make_unique<RemoteConfigMgr>(gm, server.get());
    }
    void TearDown() override {
        unsetenv("RUINBOX_CONFIG_SERVER");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    PrefsMgr& prefs() { return *gm->prefsMgr; }
    // Steps the world until both downloads have reported; the server is real, so this
    // waits on it, bounded.
    void RunUpdate() {
        // The downloads run as world routines, so they advance only while the world is stepped,
        // and an empty routine list means that both have ended.
        config->UpdateConfig();
        // Measured on the steady clock, because game time here moves 1/60 s per step however long
        // the step really takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        world.Step(1.0f / 60);
        while (world.routines().Count() > 0 && std::chrono::steady_clock::now() < deadline) {
            // Yields to the server's thread, which answers in real time, instead of spinning
            // through steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            world.Step(1.0f / 60);
        }
        ASSERT_EQ(world.routines().Count(), 0u) << "downloads did not finish";
    }

    // The configuration manager holds a plain pointer to the server object, so it is declared
    // after it and destroyed first.
    fs::path dir;
    engine::World world;
    GameMgr* gm = nullptr;
    std::unique_ptr<ServerMgr> server;
    std::unique_ptr<RemoteConfigMgr> config;
};

// The four fields that tell the outcomes apart, cut out of the full record so that a case fits on
// one line. The operators below let EXPECT_EQ compare them and print them readably.
struct Switches {
    int banner, inter, reward, interDelay;
};
Switches Of(const ModelConfigGameServer& c) {
    return {c.adnet_show_banner, c.adnet_show_inter, c.adnet_show_reward, c.inter_delay};
}
bool operator==(const Switches& a, const Switches& b) {
    return a.banner == b.banner && a.inter == b.inter && a.reward == b.reward && a.interDelay == b.interDelay;
}
std::ostream& operator<<(std::ostream& os, const Switches& s) {
    return os << "{banner " << s.banner << ", inter " << s.inter << ", reward " << s.reward << ", delay "
              << s.interDelay << "}";
}

// The built-in values: all three kinds on and 60 s between interstitials.
const Switches kDefaults{1, 1, 1, 60};

TEST_F(RemoteConfigTest, StoredTextReplacesTheDefaultsWhenItParses) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        Switches expected;
        size_t warnings;
    };
    // A text that parses replaces the whole record, so keys it lacks become 0 and do not keep
    // their defaults. One bad value refuses the whole text: in "number for a text" the valid
    // adnet_show_inter of 0 is dropped too and stays 1. The number 99999999999 does not fit an
    // int.
    const Case cases[] = {
        {"nothing stored", std::nullopt, kDefaults, 0},
        {"empty object", "{}", {0, 0, 0, 0}, 0},
        {"interstitials only", R"({"adnet_show_inter": 1, "inter_delay": 30})", {0, 1, 0, 30}, 0},
        {"unknown keys ignored", R"({"adnet_show_banner": 1, "later_field": [1, {"x": 2}]})", {1, 0, 0, 0}, 0},
        {"not JSON", "{adnet_show_inter: 0", kDefaults, 1},
        {"not an object", "[0, 0]", kDefaults, 1},
        {"text for a number", R"({"adnet_show_inter": "0"})", kDefaults, 1},
        {"fraction for a number", R"({"inter_delay": 0.5})", kDefaults, 1},
        {"number for a text", R"({"adnet_show_inter": 0, "adnet_banner": 7})", kDefaults, 1},
        {"null", R"({"adnet_show_inter": null})", kDefaults, 1},
        {"number too large", R"({"inter_delay": 99999999999})", kDefaults, 1},
    };
    // All cases use the same manager, so each load also has to clear what the case before it left
    // in the record.
    for (const Case& c : cases) {
        PlayerPrefs::DeleteAll();
        if (c.stored) prefs().AndroidConfig(*c.stored);
        // Started after the text is stored, so it holds only what loading logs.
        engine::LogCapture log;
        config->LoadDefaultConfig();
        EXPECT_EQ(Of(config->GetConfigPlatform()), c.expected) << c.name;
        // Compares addresses: the accessor must hand out the Android record itself, not a copy,
        // for callers to see later updates.
        EXPECT_EQ(&config->GetConfigPlatform(), &config->Android_config) << c.name;
        EXPECT_EQ(log.Count("android_config"), c.warnings) << c.name;
        EXPECT_EQ(Of(config->Ios_config), kDefaults) << c.name << ": the other record is separate";
        // Refused text is neither erased nor overwritten, and with nothing stored the getter gives
        // an empty string.
        EXPECT_EQ(prefs().AndroidConfig(), c.stored.value_or("")) << c.name << ": the stored text is kept";
    }
}

TEST_F(RemoteConfigTest, SecondRecordHasItsOwnDefaultsAndStoredText) {
    config->LoadDefaultConfig();
    // The two records differ in this default, which shows that one was not filled from the other.
    EXPECT_EQ(config->Ios_config.banner_reload, 60);
    EXPECT_EQ(config->Android_config.banner_reload, 0);

    prefs().IOSConfig(R"({"adnet_show_reward": 1, "banner_reload": 5})");
    // Loading again starts both records afresh: the iOS one now comes from its text, with absent
    // keys at 0, and the Android one, with nothing stored, returns to its defaults.
    config->LoadDefaultConfig();
    EXPECT_EQ(Of(config->Ios_config), (Switches{0, 0, 1, 0}));
    EXPECT_EQ(config->Ios_config.banner_reload, 5);
    EXPECT_EQ(Of(config->Android_config), kDefaults);
}

// Every number and text here is non-empty and differs from the others, so a field that is lost or
// swapped with another breaks the comparison. A new field should be given its own value here.
TEST(ModelConfigGameServer, EveryFieldSurvivesARoundTrip) {
    ModelConfigGameServer c;
    c.version_name = "1.2";
    c.version_code = 12;
    c.adnet_show_banner = 1;
    c.adnet_show_inter = 2;
    c.adnet_show_native = 3;
    c.adnet_show_reward = 4;
    c.inter_start = 5;
    // Negative, to check that the sign survives.
    c.inter_delay = -6;
    c.adnet_banner = "b";
    c.adnet_inter = "i";
    c.adnet_native = "n";
    c.adnet_reward = "r";
    c.adnet_account = "a";
    c.product = "p";
    c.update_mode = 7;
    c.update_tile = "t";
    // Quotes need escaping in JSON and the é is outside ASCII; both must come back unchanged.
    c.update_message = "m \"quoted\" é";
    c.update_action = "act";
    c.update_link = "https://example.org/x?y=1";
    c.update_is_ads = 8;
    c.banner_reload = 9;
    c.event_inter_play = 10;
    const auto back = ModelConfigGameServer::FromJson(c.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    EXPECT_EQ(back->ToJson(), c.ToJson());
    // An empty object parses, and gives a plain empty record rather than the built-in defaults. A
    // failed parse would be an empty optional and compare unequal.
    EXPECT_EQ(ModelConfigGameServer::FromJson("{}"), ModelConfigGameServer{});
}

TEST_F(RemoteConfigTest, UpdateKeepsWhatItHasUnlessTheDownloadIsGood) {
    LoopbackHttpServer web;
    std::string refusedBase;
    {
        // Takes the address of a server that is destroyed at the end of this block, which leaves a
        // loopback port that refuses connections.
        LoopbackHttpServer gone;
        refusedBase = gone.Url();
    }
    // Below the 1 s delay of the slow case, as the limit of 1000 bytes is below the 2000-character
    // product text; the other answers stay under both.
    server->timeoutSeconds = 0.3;
    server->maxBodyBytes = 1000;
    // Differs from the defaults as well as from the fresh text: delays of 45, 60 and 20 tell apart
    // keeping the record, falling back and applying the download.
    const std::string before = R"({"adnet_show_inter": 1, "inter_delay": 45})";
    const std::string fresh = R"({"adnet_show_banner": 1, "adnet_show_inter": 1, "inter_delay": 20, "extra": 1})";

    // The 404 and 500 answers carry the valid fresh text on purpose, so only the status can be the
    // reason to refuse them.
    struct Case {
        const char* name;
        LoopbackHttpServer::Route android;
        std::string base;  // empty: the loopback server
        const char* why;   // empty: the text is applied
    };
    // The slow answer goes last: the test server answers one connection at a time.
    const Case cases[] = {
        {"good answer", {200, fresh, 0}, "", ""},
        {"not found", {404, fresh, 0}, "", "404"},
        {"server error", {500, fresh, 0}, "", "500"},
        {"refused connection", {200, fresh, 0}, refusedBase, "connect"},
        {"plain http to another host", {200, fresh, 0}, "http://config.example.invalid", "only https"},
        {"not JSON", {200, "<html>maintenance</html>", 0}, "", "not valid JSON"},
        {"wrong type", {200, R"({"inter_delay": "20"})", 0}, "", "not a whole number"},
        {"larger than the limit", {200, R"({"product": ")" + std::string(2000, 'x') + R"("})", 0}, "", "larger than"},
        {"answer after the timeout", {200, fresh, 1.0}, "", "no answer"},
    };
    for (const Case& c : cases) {
        PlayerPrefs::DeleteAll();
        // Stored and then loaded, so that the record and the preferences agree before the update
        // starts.
        prefs().AndroidConfig(before);
        config->LoadDefaultConfig();
        web.Set("/Adc/kelvane_android.json", c.android);
        web.Set("/Adc/kelvane_ios.json", {200, R"({"banner_reload": 3})", 0});
        // The override applies to both files, so with another base the iOS download goes there as
        // well.
        setenv("RUINBOX_CONFIG_SERVER", (c.base.empty() ? web.Url() : c.base).c_str(), 1);

        engine::LogCapture log;
        RunUpdate();
        if (!*c.why) {
            // The reward switch is absent from the fresh text and becomes 0: a download replaces
            // the record and is not merged into it.
            EXPECT_EQ(Of(config->Android_config), (Switches{1, 1, 0, 20})) << c.name;
            // Compared as text, including the unknown "extra" key: what is stored is the body
            // received, not the record written out again.
            EXPECT_EQ(prefs().AndroidConfig(), fresh) << c.name << ": stored as it came";
            EXPECT_TRUE(log.lines().empty()) << c.name;
        } else {
            EXPECT_EQ(Of(config->Android_config), (Switches{0, 1, 0, 45})) << c.name;
            EXPECT_EQ(prefs().AndroidConfig(), before) << c.name;
            // Fatal, because the line found next is dereferenced.
            ASSERT_EQ(log.Count("kelvane_android"), 1u) << c.name << ": one line per failure";
            const auto line = std::find_if(log.lines().begin(), log.lines().end(),
                                           [](const std::string& l) { return l.find("kelvane_android") != l.npos; });
            EXPECT_NE(line->find(c.why), std::string::npos) << c.name << ": " << *line;
        }
        // Elsewhere the iOS download cannot be relied on: another base does not serve it, and a
        // delayed Android answer holds up the server, which takes one connection at a time.
        if (c.base.empty() && c.android.delaySeconds == 0) {
            EXPECT_EQ(config->Ios_config.banner_reload, 3) << c.name << ": the other download is separate";
            EXPECT_EQ(prefs().IOSConfig(), R"({"banner_reload": 3})") << c.name;
        }
    }
}

TEST_F(RemoteConfigTest, DownloadNeedsAnActiveRoot) {
    // With the root inactive the download must fail at once: the callback is checked below without
    // a single world step.
    gm->gameObject()->SetActive(false);
    std::optional<HttpRequestCallback> result;
    // A starting value that the callback has to overwrite, so an empty text afterwards proves that
    // it ran.
    std::string text = "untouched";
    server->DownloadFromURL("https://config.example.invalid/x", [&](HttpRequestCallback r, const std::string& t) {
        result = r;
        text = t;
    });
    EXPECT_EQ(result, HttpRequestCallback::Error);
    EXPECT_EQ(text, "");
    // The same failure with no callback to tell; getting past this call is the check.
    server->DownloadFromURL("https://config.example.invalid/x", nullptr);
}

TEST_F(RemoteConfigTest, WithoutAServerNothingChanges) {
    prefs().AndroidConfig(R"({"inter_delay": 45})");
    config->LoadDefaultConfig();
    engine::LogCapture log;
    // SetUp cleared the server address, so the downloads have nowhere to go. The record and the
    // stored text stay, and the Android failure is logged once.
    RunUpdate();
    EXPECT_EQ(config->Android_config.inter_delay, 45);
    EXPECT_EQ(prefs().AndroidConfig(), R"({"inter_delay": 45})");
    EXPECT_EQ(log.Count("kelvane_android"), 1u);
}

}  // namespace
