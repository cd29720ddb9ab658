// The advertising facade over the embedded local ad network: what the configuration
// switches on, interstitial pacing, load retries, rewards, the banner, and what the log
// may never show.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "game/services/AdsMgr.h"
#include "game/services/MediationAds.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefsMgr.h"

using engine::LocalAdNetwork;
using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// The facade's calls take a network and a placement, so the tests pass these two throughout;
// AdsNetwork::Basic is named outright where a test wants the network without ads.
constexpr auto M = AdsNetwork::Mediation;
constexpr auto G = AdditionAdsType::General;

// The order is key, banner, interstitial, reward. All four texts differ, so a unit that lands in
// the wrong place cannot pass for another.
MediationAds::Account TestAccount() {
    return {std::string(86, 'K'), "unit-banner-7f3a", "unit-inter-9c1d", "unit-reward-2b8e"};
}

// One run of the game: a world with a bare root holding the managers the ads read, the
// configuration loaded from what is stored, and the ads facade over the local network.
struct Rig {
    // Without stored text the built-in defaults apply. With account set to nullopt the
    // two-argument AdsMgr is built, which takes its account from the RUINBOX_AD_* environment
    // variables, so these must be set before the Rig is constructed.
    explicit Rig(std::optional<std::string> stored = std::nullopt,
                 std::optional<MediationAds::Account> account = TestAccount()) {
        gm = world.CreateGameObject("GameMgr")->AddComponent<GameMgr>();
        gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
        gm->generalVariables = std::make_unique<GeneralVariables>(gm);
        // Several Rigs in one test share the fixture's data directory, so the text stored by the
        // previous case has to go first. Storing must also come before LoadDefaultConfig, which
        // reads it.
        PlayerPrefs::DeleteAll();
        if (stored) gm->prefsMgr->AndroidConfig(*stored);
        remote = std::make_unique<RemoteConfigMgr>(gm, nullptr);
        remote->LoadDefaultConfig();
        // The concrete type is needed for the test controls that are used below: the options, the
        // overlay and banner state, and Close.
        network = dynamic_cast<LocalAdNetwork*>(&engine::AdService::For(world));
        LocalAdNetwork::Options o;
        // With these times the first ads are ready 0.5 + 1 = 1.5 s after InitAds, and an ad's
        // countdown lasts 5 s. Start and Finish rely on these numbers.
        o.initSeconds = 0.5;
        o.fillSeconds = 1;
        o.fillRate = 1;
        o.adSeconds = 5;
        network->SetOptions(o);
        // The configuration is handed over as a function, not as a copied record. It captures
        // this, so the Rig must stay where it was built.
        auto config = [this] { return &remote->GetConfigPlatform(); };
        ads = account ? std::make_unique<AdsMgr>(gm, config, nullptr, *account) : std::make_unique<AdsMgr>(gm, config);
    }
    // Advances in fixed steps of 1/60 s, and the added 0.5 rounds to the nearest step: 5.1 s
    // becomes 306 steps. A negative duration runs none.
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) world.Step(1.0f / 60);
    }
    // Start-up: the service comes up and the first ads load.
    void Start() {
        ads->InitAds(M);
        // Covers the 1.5 s of start-up and first loads. A test that calls SetFill with a longer
        // fill time before Start comes out of here with nothing loaded.
        Run(2);
    }
    // Reads the overlay right after the request, without a step in between. An ad still open from
    // before would also give true, so tests close one before they ask again.
    bool RequestInterstitial() {
        ads->ShowAds(M, AdsType::Interstitial, G, nullptr);
        return network->overlay().showing;
    }
    // Sits through the countdown, closes the ad and waits for the next one to load.
    void Finish() {
        // Just past the 5 s countdown; the 1.5 s after closing then leaves room for the 1 s fill
        // of the next ad.
        Run(5.1);
        EXPECT_TRUE(network->Close());
        Run(1.5);
    }
    // Changes only the fill rate and time and keeps the other options. A rate of 1 lets every load
    // succeed and 0 makes every load fail; it may be called before Start or in the middle of a
    // run.
    void SetFill(double rate, double seconds) {
        auto o = network->options();
        o.fillRate = rate;
        o.fillSeconds = seconds;
        network->SetOptions(o);
    }
    // Game time, which stands still while timeScale is 0.
    double now() const { return world.time.time; }
    // Returned by reference so that tests can move the mark as well as read it. It is a float
    // while now() is a double, hence the casts where the two meet.
    float& mark() { return gm->generalVariables->markTimeLastShowInter; }

    // Members are destroyed in reverse order: ads goes before the remote configuration it reads,
    // and the world, which holds the GameMgr behind gm, goes last.
    engine::World world;
    GameMgr* gm = nullptr;
    std::unique_ptr<RemoteConfigMgr> remote;
    LocalAdNetwork* network = nullptr;
    std::unique_ptr<AdsMgr> ads;
};

// Gives each test an empty preferences directory of its own, so stored configuration neither comes
// from nor reaches another test.
class AdsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the path must be a writable string; afterwards
        // tmpl holds the real name.
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-ads-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        PlayerPrefs::SetDataDirectory(dir);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed clean-up there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(AdsTest, ConfigurationSwitchesTheAdKinds) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool banner, rewarded;
        std::optional<double> interval;  // none: no interstitial at all
    };
    // A key missing from stored text counts as zero, so an empty object switches everything off,
    // while storing nothing leaves the defaults with everything on.
    const Case cases[] = {
        {"nothing stored", std::nullopt, true, true, 60},
        {"empty object", "{}", false, false, std::nullopt},
        {"interstitials every 30 s only", R"({"adnet_show_inter": 1, "inter_delay": 30})", false, false, 30},
    };
    for (const Case& c : cases) {
        Rig rig(c.stored);
        rig.Start();
        ASSERT_TRUE(rig.ads->CheckAdsLoaded(M, AdsType::Banner, G)) << c.name << ": loading is not switched";

        rig.ads->ShowAds(M, AdsType::Banner, G, nullptr);
        EXPECT_EQ(rig.network->banner().visible, c.banner) << c.name;

        bool unlocked = false;
        rig.ads->ShowAds(M, AdsType::RewardVideo, G, [&] { unlocked = true; });
        EXPECT_EQ(rig.network->overlay().showing, c.rewarded) << c.name;
        // Finish expects an ad it can close, so it runs only when one was shown.
        if (c.rewarded) rig.Finish();
        EXPECT_EQ(unlocked, c.rewarded) << c.name;

        EXPECT_EQ(rig.RequestInterstitial(), c.interval.has_value()) << c.name;
        if (!c.interval) continue;
        const double shownAt = rig.now();
        rig.Finish();
        // The interval counts from the moment of showing, and Finish has already used 6.6 s of it.
        // For 30 s this runs 22.9 s more, so the request comes at 29.5 s and is refused; another
        // 0.6 s makes 30.1 s and the next one shows. The refused request must not restart the
        // interval.
        rig.Run(*c.interval - (rig.now() - shownAt) - 0.5);
        EXPECT_FALSE(rig.RequestInterstitial()) << c.name << ": too soon";
        rig.Run(0.6);
        EXPECT_TRUE(rig.RequestInterstitial()) << c.name << ": interval over";
    }
}

TEST_F(AdsTest, InterstitialsArePacedByGameTime) {
    Rig rig;
    rig.Start();
    // The mark starts so far in the past that the first request, at about 2 s of game time, is
    // already more than 60 s after it.
    ASSERT_EQ(rig.mark(), -1000.0f);
    EXPECT_TRUE(rig.RequestInterstitial()) << "the first request after start-up shows one";
    EXPECT_FLOAT_EQ(rig.mark(), static_cast<float>(rig.now()));
    const double first = rig.now();
    rig.Finish();

    rig.Run(30 - (rig.now() - first));
    EXPECT_FALSE(rig.RequestInterstitial()) << "30 s later";

    // By the next request about 90 s of real time have passed since the first ad but only 30 s of
    // game time, so pacing by real time would show one here.
    rig.world.time.timeScale = 0;  // paused: real time runs, game time does not
    rig.Run(60);
    EXPECT_FALSE(rig.RequestInterstitial());
    rig.world.time.timeScale = 1;

    rig.mark() = static_cast<float>(rig.now());  // entering a mode restarts the interval
    const double entered = rig.now();
    // This request comes about 89 s of game time after the first ad. It is refused only because
    // the mark was moved.
    rig.Run(59);
    EXPECT_FALSE(rig.RequestInterstitial());
    // Runs 61 steps, one more than the missing second, so that rounding in the summed steps and
    // the float mark cannot leave it just short of 60 s.
    rig.Run(60 - (rig.now() - entered) + 0.02);
    EXPECT_TRUE(rig.RequestInterstitial());
}

TEST_F(AdsTest, ARequestWhileNothingIsReadyIsDropped) {
    Rig rig;
    // Set before Start so that the first loads take 10 s: they finish 10.5 s after InitAds, and
    // the request below comes at 2 s.
    rig.SetFill(1, 10);
    rig.Start();
    EXPECT_FALSE(rig.RequestInterstitial());
    EXPECT_EQ(rig.mark(), -1000.0f) << "the interval does not start";
    rig.Run(10);
    ASSERT_TRUE(rig.ads->CheckAdsLoaded(M, AdsType::Interstitial, G));
    EXPECT_FALSE(rig.network->overlay().showing) << "nothing was queued";
}

TEST_F(AdsTest, FailedLoadsBackOffUpTo64Seconds) {
    Rig rig;
    // Loads fail with no fill time, so the gaps between failures are the retry delays alone.
    rig.SetFill(0, 0);
    std::vector<double> interFailures, rewardFailures;
    engine::Log::SetCapture([&](engine::LogLevel, std::string_view line) {
        if (line == "Interstitial failed to load with error code: 204") interFailures.push_back(rig.world.time.unscaledTime);
        if (line == "Rewarded ad failed to load with error code: 204") rewardFailures.push_back(rig.world.time.unscaledTime);
    });
    rig.Start();
    // The delays add up to 190 s, so the eighth failure falls inside this run and a ninth, 64 s
    // later, does not. Eight failures give the seven gaps checked below.
    rig.Run(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
    // The capture refers to local variables, so it has to be removed before they go out of scope.
    engine::Log::SetCapture(nullptr);

    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (const auto* failures : {&interFailures, &rewardFailures}) {
        // Fatal, because the loop below indexes up to element 7.
        ASSERT_EQ(failures->size(), 8u);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_NEAR((*failures)[i + 1] - (*failures)[i], expected[i], 0.05) << "after failure " << i + 1;
        }
    }
    MediationAds* mediation = rig.ads->Mediation();
    // The counter keeps counting failures after the delay has stopped growing at 64 s.
    EXPECT_EQ(mediation->interstitialRetryAttempt, 8);
    EXPECT_EQ(mediation->rewardedRetryAttempt, 8);

    rig.SetFill(1, 0);
    // The longest wait is 64 s, so both pending retries come up within this time and now succeed.
    rig.Run(65);
    EXPECT_EQ(mediation->interstitialRetryAttempt, 0) << "a load resets the count";
    EXPECT_EQ(mediation->rewardedRetryAttempt, 0);
    EXPECT_TRUE(rig.ads->CheckAdsLoaded(M, AdsType::Interstitial, G));
}

TEST_F(AdsTest, RewardedVideoUnlocksOnlyOnTheReward) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        double watch;  // seconds before the player closes it
        bool shown, unlocked;
    };
    const Case cases[] = {
        {"closed before the reward", std::nullopt, 2, true, false},
        {"watched to the end", std::nullopt, 5.1, true, true},
        {"rewarded videos switched off", R"({"adnet_show_inter": 1, "inter_delay": 60})", 5.1, false, false},
    };
    for (const Case& c : cases) {
        Rig rig(c.stored);
        rig.Start();
        // An interstitial would be refused at this point; a rewarded video must open all the same.
        rig.mark() = static_cast<float>(rig.now());  // the interstitial interval does not apply
        // Counted rather than flagged, so a reward granted twice fails as well.
        int unlocks = 0;
        rig.ads->ShowAds(M, AdsType::RewardVideo, G, [&] { ++unlocks; });
        EXPECT_EQ(rig.network->overlay().showing, c.shown) << c.name;
        rig.Run(c.watch);
        if (c.shown) {
            EXPECT_TRUE(rig.network->Close()) << c.name;
        }
        // Gives a late reward the chance to arrive and the next video its 1 s to load.
        rig.Run(10);
        EXPECT_EQ(unlocks, c.unlocked ? 1 : 0) << c.name;
        EXPECT_EQ(rig.ads->CheckAdsLoaded(M, AdsType::RewardVideo, G), true) << c.name << ": the next one loaded";
    }
}

TEST_F(AdsTest, ServiceStartsOnceAndNothingIsReadyBefore) {
    Rig rig;
    for (AdsType t : {AdsType::Banner, AdsType::Interstitial, AdsType::RewardVideo}) {
        EXPECT_FALSE(rig.ads->CheckAdsLoaded(M, t, G));
    }
    EXPECT_FALSE(rig.RequestInterstitial());
    engine::LogCapture log;
    // The repeated calls reach the service in three states: just asked to start, 0.2 s into its
    // 0.5 s start-up, and running with its ads loaded. None may start it or load an ad a second
    // time.
    rig.ads->InitAds(M);
    rig.ads->InitAds(AdsNetwork::Basic);
    rig.Run(0.2);
    rig.ads->InitAds(M);
    rig.Run(3);
    rig.ads->InitAds(M);
    rig.Run(3);
    EXPECT_EQ(rig.network->initializeCalls(), 1);
    EXPECT_EQ(log.Count("Ad service initialized"), 1u);
    EXPECT_EQ(log.Count("Interstitial loaded"), 1u);
    EXPECT_EQ(log.Count("Rewarded ad loaded"), 1u);
    EXPECT_EQ(log.Count("Banner ad loaded"), 1u);
}

TEST_F(AdsTest, BannerAtTheBottomWithItsHeightInPixels) {
    // The density is shared by the whole process, so the end of the test puts 96 back.
    engine::Screen::SetDpi(320);
    Rig rig;
    rig.Start();
    EXPECT_TRUE(rig.ads->CheckAdsLoaded(M, AdsType::Banner, G));
    EXPECT_FALSE(rig.network->banner().visible) << "created hidden";

    rig.ads->ShowAds(AdsNetwork::Basic, AdsType::Banner, G, nullptr);
    EXPECT_FALSE(rig.network->banner().visible) << "the basic network has no ads";
    for (AdsType t : {AdsType::Banner, AdsType::Interstitial, AdsType::RewardVideo}) {
        EXPECT_FALSE(rig.ads->CheckAdsLoaded(AdsNetwork::Basic, t, G));
    }

    rig.ads->ShowAds(M, AdsType::Banner, G, nullptr);
    // A copy, so the checks below look at one moment; HideBanner does not change it.
    const auto banner = rig.network->banner();
    EXPECT_TRUE(banner.visible);
    EXPECT_EQ(banner.position, engine::BannerPosition::BottomCenter);
    EXPECT_EQ(banner.background, engine::Color(0, 0, 0, 1));
    // The banner is 50 units high at 160 dpi, so 320 dpi gives 100 pixels.
    EXPECT_FLOAT_EQ(rig.ads->Mediation()->GetBannerHeight(), 50 * 320 / 160.0f);
    EXPECT_TRUE(rig.ads->Mediation()->isBannerShowing);
    rig.ads->HideBanner(M, G);
    EXPECT_FALSE(rig.network->banner().visible);
    EXPECT_FALSE(rig.ads->Mediation()->isBannerShowing);
    engine::Screen::SetDpi(96);
}

TEST_F(AdsTest, LogNeverShowsTheKeyOrAUnit) {
    const MediationAds::Account secret{std::string(86, 'Q'), "ca-app-pub-banner-5521", "ca-app-pub-inter-8812",
                                       "ca-app-pub-reward-3390"};
    // Set before the Rig is built, because without an account argument the settings are read from
    // here.
    setenv("RUINBOX_AD_KEY", secret.sdkKey.c_str(), 1);
    setenv("RUINBOX_AD_BANNER_UNIT", secret.bannerUnit.c_str(), 1);
    setenv("RUINBOX_AD_INTER_UNIT", secret.interstitialUnit.c_str(), 1);
    setenv("RUINBOX_AD_REWARD_UNIT", secret.rewardedUnit.c_str(), 1);
    engine::LogCapture log;
    {
        // A stored text that is refused, holding a unit: the warning must not quote it.
        Rig rig(R"({"adnet_inter": "ca-app-pub-inter-8812", "inter_delay": "soon"})", std::nullopt);
        // The text "soon" for a number refuses the whole stored record, so this unit comes from
        // the defaults, which take it from the environment.
        EXPECT_EQ(rig.remote->Android_config.adnet_inter, secret.interstitialUnit) << "defaults take the setting";
        rig.Start();
        rig.ads->ShowAds(M, AdsType::Banner, G, nullptr);
        EXPECT_EQ(rig.network->banner().unit, secret.bannerUnit) << "the settings reached the service";
        EXPECT_TRUE(rig.RequestInterstitial());
        EXPECT_EQ(rig.network->overlay().unit, secret.interstitialUnit);
        rig.Finish();
        rig.ads->ShowAds(M, AdsType::RewardVideo, G, [] {});
        rig.Finish();
        rig.SetFill(0, 0.5);  // from now on every load fails, and is retried
        // The last interstitial was well under 60 s ago; moving the mark back lets one show now.
        // It was loaded before the fill rate dropped, so it is still available.
        rig.mark() = -1000;
        EXPECT_TRUE(rig.RequestInterstitial());
        rig.Finish();
        rig.ads->ShowAds(M, AdsType::RewardVideo, G, [] {});
        EXPECT_TRUE(rig.network->Close());
        // After a close the load fails at about 0.5 s, then at 3 s and 7.5 s with the 2 s and 4 s
        // delays, so 70 s gives well over the three failures expected below.
        rig.Run(70);
    }
    // The environment outlives the test, so later tests must not inherit these. The Rig is already
    // gone, so what it logged while being destroyed is in the capture too.
    for (const char* var : {"RUINBOX_AD_KEY", "RUINBOX_AD_BANNER_UNIT", "RUINBOX_AD_INTER_UNIT", "RUINBOX_AD_REWARD_UNIT"}) {
        unsetenv(var);
    }
    // These counts show that failures, rewards and the refused text really were logged; on an
    // empty log the search below would pass without proving anything.
    EXPECT_GE(log.Count("Interstitial failed to load"), 3u);
    EXPECT_GE(log.Count("Rewarded ad received reward"), 1u);
    EXPECT_EQ(log.Count("android_config"), 1u);
    for (const std::string& line : log.lines()) {
        for (const std::string& s : {secret.sdkKey, secret.bannerUnit, secret.interstitialUnit, secret.rewardedUnit}) {
            EXPECT_EQ(line.find(s), std::string::npos) << line;
        }
        // Catches a shortened key as well: a run of eight characters from it is enough to fail.
        EXPECT_EQ(line.find("QQQQQQQQ"), std::string::npos) << line;
    }
}

}  // namespace
