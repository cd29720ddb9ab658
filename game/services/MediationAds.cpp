/*
 * Turns ad requests into calls on the ad service, gated by the configuration record in force, and
 * reacts to the events that come back. Init starts the service, and its completion handler
 * installs the events of each kind before the first load of that kind, so an early result finds
 * its handler. From then on the events keep the loads going, while each show asks the service
 * whether an ad is ready. Handlers and delayed retries are tied to lifetime_, because they capture
 * a raw this.
 */
#include "game/services/MediationAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "game/services/ModelConfigGameServer.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"

using engine::Log;

namespace {

// The service may outlive the adapter (it belongs to the world): its handlers run only while
// the adapter's lifetime token does, by the same rule as the main-thread queue's.
template <class F>
auto Guarded(const std::shared_ptr<engine::CallbackOwner::Token>& lifetime, F f) {
    // Takes whatever arguments an event passes, so one wrapper fits every signature. The captured
    // f is const here, so a handler declared mutable would not compile.
    return [owner = engine::CallbackOwner(lifetime), f = std::move(f)](const auto&... args) {
        if (owner.Alive()) f(args...);
    };
}

}  // namespace

MediationAds::Account MediationAds::Account::FromSettings() {
    using engine::Settings;
    Account a;
    a.sdkKey = Settings::String("ads", "sdkKey", "RUINBOX_AD_KEY");
    a.bannerUnit = Settings::String("ads", "units.android.banner", "RUINBOX_AD_BANNER_UNIT");
    a.interstitialUnit = Settings::String("ads", "units.android.interstitial", "RUINBOX_AD_INTER_UNIT");
    a.rewardedUnit = Settings::String("ads", "units.android.rewarded", "RUINBOX_AD_REWARD_UNIT");
    return a;
}

MediationAds::MediationAds(GameMgr* gm, engine::AdService& service, Account account, ConfigSource config)
    : gameMgr(gm), service_(service), account_(std::move(account)), config_(std::move(config)) {}

MediationAds::~MediationAds() = default;

// An empty config_ and a null result both lead to the defaults, which are built at first need and
// then kept for the rest of the run. Fetch the reference anew for each decision, since a download
// can overwrite the record it points to.
const ModelConfigGameServer& MediationAds::Config() const {
    if (config_) {
        if (const ModelConfigGameServer* c = config_()) return *c;
    }
    static const ModelConfigGameServer defaults = RemoteConfigMgr::DefaultAndroidConfig();
    return defaults;
}

double MediationAds::GameTime() const {
    engine::World* world = gameMgr ? gameMgr->world() : nullptr;
    return world ? world->time.time : 0.0;
}

// Without a world the action is dropped, so a failed load then gets no retry.
void MediationAds::After(double seconds, std::function<void()> f) {
    engine::World* world = gameMgr ? gameMgr->world() : nullptr;
    if (!world) return;
    world->mainThread().PostDelayed(lifetime_, seconds, std::move(f));
}

// Attempts count from 1, because the handlers increment before asking: the first failure gives 2^1
// = 2 s, and from the sixth on min holds the exponent at 6, giving 64 s.
double MediationAds::RetryDelay(int attempt) { return std::pow(2.0, std::min(6, attempt)); }

void MediationAds::Init(AdditionAdsType) {
    if (initStarted_) return;
    // Set before Initialize, so a second Init while the service is still starting does nothing
    // either.
    initStarted_ = true;
    service_.Initialize(account_.sdkKey, Guarded(lifetime_, [this] {
        Log::Info("Ad service initialized");
        InitializeInterstitialAds();
        InitializeRewardedAds();
        InitializeBannerAds();
    }));
}

// --- interstitials ---

void MediationAds::InitializeInterstitialAds() {
    engine::FullscreenAdEvents e;
    e.loaded = Guarded(lifetime_, [this](const std::string&) {
        Log::Info("Interstitial loaded");
        // Resets the backoff, so the next failure waits 2 s again instead of carrying on from the
        // old step.
        interstitialRetryAttempt = 0;
    });
    e.loadFailed = Guarded(lifetime_, [this](const std::string&, int errorCode) {
        ++interstitialRetryAttempt;
        Log::Info("Interstitial failed to load with error code: {}", errorCode);
        // The inner lambda needs no Guarded of its own, because After posts it under lifetime_.
        After(RetryDelay(interstitialRetryAttempt), [this] { LoadInterstitial(); });
    });
    e.displayFailed = Guarded(lifetime_, [this](const std::string&, int errorCode) {
        Log::Info("Interstitial failed to display with error code: {}", errorCode);
        // Reloads without a delay and leaves the retry count alone: the load itself had worked,
        // only the display failed.
        LoadInterstitial();
    });
    e.hidden = Guarded(lifetime_, [this](const std::string&) {
        Log::Info("Interstitial dismissed");
        LoadInterstitial();
    });
    e.revenuePaid = Guarded(lifetime_, [](const std::string&, double) { Log::Info("Interstitial revenue paid"); });
    service_.SetInterstitialEvents(std::move(e));
    LoadInterstitial();
}

void MediationAds::LoadInterstitial() { service_.LoadInterstitial(account_.interstitialUnit); }

void MediationAds::ShowInterstitial(AdditionAdsType type, Action callback) {
    BaseAds::ShowInterstitial(type, std::move(callback));
    const ModelConfigGameServer& cfg = Config();
    if (cfg.adnet_show_inter != 1) return;
    GeneralVariables* vars = gameMgr ? gameMgr->generalVariables.get() : nullptr;
    if (!vars) return;
    const double now = GameTime();
    // With inter_delay 60 and the last mark at 100, a call at 159 is refused (59 < 60) and one at
    // 160 passes.
    if (now - vars->markTimeLastShowInter < cfg.inter_delay) return;
    if (!service_.IsInterstitialReady(account_.interstitialUnit)) return;
    service_.ShowInterstitial(account_.interstitialUnit);
    // Marked only once a show has been requested; the early returns above leave the mark alone, so
    // a refused call does not push the next interstitial back.
    vars->markTimeLastShowInter = static_cast<float>(now);
}

// Reports the service's state only. The switch and the pacing are not consulted, so true here does
// not promise that ShowInterstitial will show one.
bool MediationAds::IsInterstitialLoaded(AdditionAdsType) {
    return service_.IsInterstitialReady(account_.interstitialUnit);
}

void MediationAds::RequestInterstitial(AdditionAdsType) {
    if (Config().adnet_show_inter == 1) LoadInterstitial();
}

// --- rewarded videos ---

void MediationAds::InitializeRewardedAds() {
    engine::FullscreenAdEvents e;
    e.loaded = Guarded(lifetime_, [this](const std::string&) {
        Log::Info("Rewarded ad loaded");
        rewardedRetryAttempt = 0;
    });
    e.loadFailed = Guarded(lifetime_, [this](const std::string&, int errorCode) {
        ++rewardedRetryAttempt;
        Log::Info("Rewarded ad failed to load with error code: {}", errorCode);
        After(RetryDelay(rewardedRetryAttempt), [this] { LoadRewardedAd(); });
    });
    e.displayFailed = Guarded(lifetime_, [this](const std::string&, int errorCode) {
        Log::Info("Rewarded ad failed to display with error code: {}", errorCode);
        LoadRewardedAd();
    });
    e.hidden = Guarded(lifetime_, [this](const std::string&) {
        Log::Info("Rewarded ad dismissed");
        LoadRewardedAd();
    });
    e.rewarded = Guarded(lifetime_, [this](const std::string&, const engine::AdReward&) {
        Log::Info("Rewarded ad received reward");
        if (callbackRewardvideoDone) {
            // Runs a copy, because the action may itself call ShowRewardvideo, which would replace
            // callbackRewardvideoDone while it is executing.
            Action unlock = callbackRewardvideoDone;
            unlock();
        }
    });
    e.revenuePaid = Guarded(lifetime_, [](const std::string&, double) { Log::Info("Rewarded ad revenue paid"); });
    service_.SetRewardedEvents(std::move(e));
    LoadRewardedAd();
}

void MediationAds::LoadRewardedAd() { service_.LoadRewarded(account_.rewardedUnit); }

void MediationAds::ShowRewardvideo(AdditionAdsType type, Action callback) {
    // Tested before the callback is stored, unlike for interstitials: with the kind switched off,
    // the new callback is discarded and the one kept earlier stays.
    if (Config().adnet_show_reward != 1) return;
    BaseAds::ShowRewardvideo(type, std::move(callback));
    if (service_.IsRewardedReady(account_.rewardedUnit)) service_.ShowRewarded(account_.rewardedUnit);
}

bool MediationAds::IsRewardVideoLoaded(AdditionAdsType) { return service_.IsRewardedReady(account_.rewardedUnit); }

void MediationAds::RequestRewardvideo(AdditionAdsType) {
    if (Config().adnet_show_reward == 1) LoadRewardedAd();
}

// --- banner ---

void MediationAds::InitializeBannerAds() {
    engine::BannerAdEvents e;
    e.loaded = Guarded(lifetime_, [this](const std::string&) {
        Log::Info("Banner ad loaded");
        // Nothing here sets this back: a later failed load leaves it true.
        isBannerLoaded = true;
    });
    e.loadFailed = Guarded(lifetime_, [](const std::string&, int errorCode) {
        // No retry here: the service refreshes banners itself.
        Log::Info("Banner ad failed to load with error code: {}", errorCode);
    });
    // The events go in before CreateBanner so that the new banner's first result reaches them.
    service_.SetBannerEvents(std::move(e));
    service_.CreateBanner(account_.bannerUnit, engine::BannerPosition::BottomCenter, engine::Color(0, 0, 0, 1));
}

void MediationAds::ShowBanner(AdditionAdsType) {
    if (Config().adnet_show_banner != 1) return;
    service_.ShowBanner(account_.bannerUnit);
    isBannerShowing = true;
}

// Ignores the configuration switch, so a banner already on screen can still be removed after a new
// record turns banners off.
void MediationAds::HideBanner(AdditionAdsType) {
    service_.HideBanner(account_.bannerUnit);
    isBannerShowing = false;
}

bool MediationAds::IsBannerLoaded(AdditionAdsType) { return isBannerLoaded; }

// Converts density-independent pixels, where one unit is one pixel at 160 dpi: a height of 50 on a
// 320 dpi screen gives 50 * 320 / 160 = 100 pixels.
float MediationAds::GetBannerHeight() { return service_.AdaptiveBannerHeight() * engine::Screen::dpi() / 160.0f; }
