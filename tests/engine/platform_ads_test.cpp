// The embedded ad network: fills, failures, the full-screen overlay and its reward, the
// banner strip, all on the world's real-time clock; and the settings it is deployed with.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"

using namespace engine;

namespace {

// Drives a LocalAdNetwork by stepping a World by hand and logs its full-screen callbacks as
// strings, so tests can compare whole event sequences. A typical test calls Ready(), loads a unit,
// runs past the fill delay, shows the ad, runs the countdown and closes it. Callbacks arrive
// during world steps, so a request needs a Run() after it before its event can be checked. The
// network is built on the world, so ads is declared after world and destroyed before it.
class LocalAdNetworkTest : public ::testing::Test {
protected:
    // Short, distinct delays let a test stop on either side of each one: 0.5 s to start, 1 s to
    // fill, 5 s of ad. A fill rate of 1 removes chance unless a test lowers it and passes the
    // options back through SetOptions.
    void SetUp() override {
        options.initSeconds = 0.5;
        options.fillSeconds = 1.0;
        options.fillRate = 1.0;
        options.adSeconds = 5;
        ads = std::make_unique<LocalAdNetwork>(world, options);
        FullscreenAdEvents e;
        e.loaded = [this](const std::string& u) { Record("loaded " + u); };
        e.loadFailed = [this](const std::string& u, int code) { Record("failed " + u + " " + std::to_string(code)); };
        e.displayed = [this](const std::string& u) { Record("displayed " + u); };
        e.displayFailed = [this](const std::string& u, int code) { Record("displayFailed " + u + " " + std::to_string(code)); };
        e.hidden = [this](const std::string& u) { Record("hidden " + u); };
        e.rewarded = [this](const std::string& u, const AdReward&) { Record("reward " + u); };
        e.revenuePaid = [this](const std::string& u, double) { Record("revenue " + u); };
        // Both formats share one set of handlers, so only the unit id tells their events apart;
        // the tests use "i" for interstitials and "r" for rewarded ads.
        ads->SetInterstitialEvents(e);
        ads->SetRewardedEvents(e);
    }
    void Record(std::string what) { events.push_back(std::move(what)); }
    // Converts seconds to whole 60 Hz steps. Adding 0.5 before the cast rounds to nearest, so 0.6
    // s gives 36 steps even if the product lands just under 36.
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) world.Step(1.0f / 60);
    }
    // Runs 0.6 s to get past the 0.5 s start-up delay, which leaves "initialized" in the log.
    // Tests that compare the whole log must count that entry or clear it.
    void Ready() {
        ads->Initialize("key", [this] { Record("initialized"); });
        Run(0.6);
    }
    bool Has(const std::string& what) const { return std::find(events.begin(), events.end(), what) != events.end(); }

    World world;
    LocalAdNetwork::Options options;
    std::unique_ptr<LocalAdNetwork> ads;
    std::vector<std::string> events;
};

TEST_F(LocalAdNetworkTest, LoadsAnswerAfterTheFillDelayInRealTime) {
    ads->LoadInterstitial("i");
    Run(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed i -1"})) << "loads before start-up fail";

    events.clear();
    Ready();
    EXPECT_EQ(events, (std::vector<std::string>{"initialized"}));
    world.time.timeScale = 0;  // a paused game does not hold the ads back
    ads->LoadInterstitial("i");
    ads->LoadInterstitial("i");  // a second load of a loading unit is ignored
    EXPECT_EQ(events.size(), 1u) << "never inside the call";
    // 0.9 s stops short of the 1 s fill delay, and the next 0.2 s crosses it. The exact log
    // compared at the end also proves that two loads gave a single "loaded i".
    Run(0.9);
    EXPECT_FALSE(ads->IsInterstitialReady("i"));
    Run(0.2);
    EXPECT_TRUE(ads->IsInterstitialReady("i"));
    EXPECT_FALSE(ads->IsRewardedReady("i")) << "formats are separate";
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "loaded i"}));
}

TEST_F(LocalAdNetworkTest, UnfilledLoadsReportTheNoFillCode) {
    options.fillRate = 0;
    options.noFillErrorCode = 1234;
    ads->SetOptions(options);
    Ready();
    ads->LoadRewarded("r");
    Run(1.1);
    EXPECT_TRUE(Has("failed r 1234"));
    EXPECT_FALSE(ads->IsRewardedReady("r"));
}

TEST_F(LocalAdNetworkTest, FillRateIsRepeatableFromTheSeed) {
    options.fillRate = 0.5;
    // With no fill delay, the two steps run after each load are enough for its answer to arrive.
    options.fillSeconds = 0;
    ads->SetOptions(options);
    Ready();
    auto draw = [this](uint64_t seed) {
        // The random state is global, so each draw reseeds it to start from the same point.
        Random::InitState(seed);
        std::string pattern;
        for (int i = 0; i < 40; ++i) {
            events.clear();
            ads->LoadInterstitial("i");
            Run(1.0 / 60 * 2);
            pattern += ads->IsInterstitialReady("i") ? '1' : '0';
            // A filled ad is shown, run past its countdown and closed to use it up. Otherwise the
            // unit would still be ready, and the next round would not test a fresh load.
            if (ads->IsInterstitialReady("i")) {
                ads->ShowInterstitial("i");
                Run(options.adSeconds + 0.1);
                ads->Close();
                Run(0.05);
            }
        }
        return pattern;
    };
    const std::string a = draw(7), b = draw(7);
    EXPECT_EQ(a, b);
    const auto filled = std::count(a.begin(), a.end(), '1');
    // Half of 40 loads is 20 on average. The wide bounds accept 9 to 31, enough to catch a rate
    // that is ignored without depending on the exact sequence.
    EXPECT_GT(filled, 8);
    EXPECT_LT(filled, 32);
}

TEST_F(LocalAdNetworkTest, RewardOnlyAfterTheCountdown) {
    struct Case {
        const char* name;
        double watchSeconds;
        bool rewarded;
    };
    const Case cases[] = {{"closed early", 2.0, false}, {"watched to the end", 5.1, true}};
    Ready();
    for (const Case& c : cases) {
        events.clear();
        ads->LoadRewarded("r");
        Run(1.1);
        ads->ShowRewarded("r");
        EXPECT_FALSE(ads->IsRewardedReady("r")) << c.name << ": an ad is shown once";
        Run(c.watchSeconds);
        // A rewarded ad can be closed at any point, even with time left; closing early only
        // forfeits the reward. After 2 s of 5 the overlay shows about 3 s left, and after 5.1 s it
        // shows 0, not a negative number. The 0.05 tolerance equals three steps.
        const auto o = ads->overlay();
        EXPECT_TRUE(o.showing && o.rewarded && o.canClose) << c.name;
        EXPECT_NEAR(o.secondsLeft, std::max(0.0, 5.0 - c.watchSeconds), 0.05) << c.name;
        EXPECT_TRUE(ads->Close()) << c.name;
        Run(0.05);
        EXPECT_FALSE(ads->overlay().showing) << c.name;
        EXPECT_TRUE(Has("displayed r") && Has("revenue r") && Has("hidden r")) << c.name;
        EXPECT_EQ(Has("reward r"), c.rewarded) << c.name;
        Run(10);
        EXPECT_EQ(Has("reward r"), c.rewarded) << c.name << ": nothing arrives after the close";
    }
}

TEST_F(LocalAdNetworkTest, InterstitialClosesOnlyAfterItsCountdown) {
    Ready();
    ads->ShowInterstitial("i");
    Run(0.05);
    EXPECT_TRUE(Has("displayFailed i -24")) << "nothing loaded";

    ads->LoadInterstitial("i");
    ads->LoadRewarded("r");
    Run(1.1);
    ads->ShowInterstitial("i");
    ads->ShowRewarded("r");
    Run(1);
    EXPECT_TRUE(Has("displayFailed r -23")) << "one full-screen ad at a time";
    EXPECT_TRUE(ads->IsRewardedReady("r")) << "the refused one stays loaded";
    EXPECT_FALSE(ads->overlay().canClose);
    EXPECT_FALSE(ads->Close());
    // Together with the 1 s already run, this makes 5.1 s, just past the 5 s countdown.
    Run(4.1);
    EXPECT_TRUE(ads->overlay().canClose);
    EXPECT_TRUE(ads->Close());
    // The second call comes before any step, so the overlay must stop being closable at once, even
    // though "hidden" is only checked after the next steps.
    EXPECT_FALSE(ads->Close());
    Run(0.05);
    EXPECT_TRUE(Has("hidden i"));
    EXPECT_FALSE(Has("reward i"));
}

TEST_F(LocalAdNetworkTest, BannerIsABottomStripShownOnDemand) {
    Screen::SetSize(1080, 2340);
    Screen::SetDpi(480);
    std::vector<std::string> banner;
    BannerAdEvents be;
    be.loaded = [&](const std::string& u) { banner.push_back("loaded " + u); };
    be.loadFailed = [&](const std::string& u, int c) { banner.push_back("failed " + u + " " + std::to_string(c)); };
    ads->SetBannerEvents(be);
    Ready();
    // Creating the banner also starts its load, with no separate call, but it stays invisible
    // until ShowBanner.
    ads->CreateBanner("b", BannerPosition::BottomCenter, Color(0, 0, 0, 1));
    EXPECT_FALSE(ads->banner().visible);
    Run(1.1);
    EXPECT_EQ(banner, (std::vector<std::string>{"loaded b"}));
    ads->ShowBanner("b");
    auto b = ads->banner();
    EXPECT_TRUE(b.loaded && b.visible);
    EXPECT_EQ(b.position, BannerPosition::BottomCenter);
    EXPECT_FLOAT_EQ(ads->AdaptiveBannerHeight(), 50);
    // 480 dpi is three times the 160 dpi baseline, so a height of 50 units becomes 150 pixels.
    EXPECT_FLOAT_EQ(b.heightPixels, 150);
    ads->HideBanner("b");
    EXPECT_FALSE(ads->banner().visible);

    options.fillRate = 0;
    ads->SetOptions(options);
    // Long enough for a refresh to begin and its 1 s fill delay to pass. The 204 is the default
    // no-fill code, since this test never sets one.
    Run(31.1);
    EXPECT_EQ(banner.back(), "failed b 204") << "it refreshes itself";
    EXPECT_TRUE(ads->banner().loaded) << "the last ad stays";

    Screen::SetSize(2560, 1600);
    Screen::SetDpi(160);
    EXPECT_FLOAT_EQ(ads->AdaptiveBannerHeight(), 90);
    // Screen settings are static and outlive the test, so the tablet size must not leak into later
    // ones.
    Screen::SetSize(1280, 720);
    Screen::SetDpi(96);
}

TEST(AdService, LocalNetworkIsTheDefaultUntilAnotherIsInstalled) {
    World world;
    AdService& first = AdService::For(world);
    EXPECT_NE(dynamic_cast<LocalAdNetwork*>(&first), nullptr);
    EXPECT_EQ(&AdService::For(world), &first);
    auto replacement = std::make_unique<LocalAdNetwork>(world);
    // The pointer is taken before the move empties replacement, and is used only to compare
    // identity.
    AdService* raw = replacement.get();
    AdService::Install(world, std::move(replacement));
    EXPECT_EQ(&AdService::For(world), raw);
}

TEST(Settings, FileValuesEnvironmentOverridesAndFallbacks) {
    namespace fs = std::filesystem;
    const fs::path oldRoot = Resources::ContentRoot();
    const fs::path root = fs::path(RUINBOX_TEST_OUT) / "settings-content";
    fs::create_directories(root / "Settings");
    // Each temporary stream closes at the end of its statement, so both files are fully written
    // before Reload().
    std::ofstream(root / "Settings/deploy.json") << R"({"key": "from-file", "n": 3, "units": {"a": {"banner": "b1"}}, "s": 5})";
    std::ofstream(root / "Settings/broken.json") << R"({"key": )";
    Resources::SetContentRoot(root);
    Settings::Reload();
    setenv("RUINBOX_TEST_SETTING", "from-env", 1);
    setenv("RUINBOX_TEST_EMPTY", "", 1);

    struct Case {
        const char* file;
        const char* key;
        const char* env;
        std::string expected;
    };
    // The order of precedence is environment, then file, then fallback. An empty variable counts
    // as unset, and dots in a key descend into nested objects. The last row names a file that
    // exists, so its fallback shows that names with a path out of the folder are refused.
    const Case cases[] = {
        {"deploy", "key", nullptr, "from-file"},
        {"deploy", "key", "RUINBOX_TEST_SETTING", "from-env"},
        {"deploy", "key", "RUINBOX_TEST_EMPTY", "from-file"},
        {"deploy", "key", "RUINBOX_TEST_UNSET_SETTING", "from-file"},
        {"deploy", "units.a.banner", nullptr, "b1"},
        {"deploy", "units.b.banner", nullptr, "fallback"},
        {"deploy", "s", nullptr, "fallback"},        // a number is not a text
        {"broken", "key", nullptr, "fallback"},
        {"missing", "key", nullptr, "fallback"},
        {"../Settings/deploy", "key", nullptr, "fallback"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Settings::String(c.file, c.key, c.env, "fallback"), c.expected) << c.file << " " << c.key;
    }
    EXPECT_EQ(Settings::Number("deploy", "n", 1), 3);
    // "key" holds text, so the numeric lookup returns its fallback of 1.
    EXPECT_EQ(Settings::Number("deploy", "key", 1), 1);

    unsetenv("RUINBOX_TEST_SETTING");
    unsetenv("RUINBOX_TEST_EMPTY");
    // The root is restored before Reload(), so later lookups do not keep values from the test
    // folder. EXPECT failures do not leave the function, so this clean-up still runs after one.
    Resources::SetContentRoot(oldRoot);
    Settings::Reload();
}

}  // namespace
