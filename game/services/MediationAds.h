// The adapter for AdsNetwork::Mediation: drives the platform's advertising service
// (engine::AdService) with one unit per ad kind. After Init there is always one
// interstitial and one rewarded video loading or loaded: a failed load is retried after
// 2, 4, 8, 16, 32 and then every 64 s of real time, and every show, display failure or
// dismissal starts the next load at once.
//
// The configuration record in force switches each kind on and off. Interstitials are also
// paced by game time: one is shown only when inter_delay seconds have passed since
// generalVariables->markTimeLastShowInter (the last one, or entering a mode). A rewarded
// video's callback runs only when the service grants the reward, never on a mere close.
//
// The account key and the unit identifiers are deployment settings (Account::FromSettings)
// and are never written to the log.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/CallbackOwner.h"
#include "game/services/BaseAds.h"

class GameMgr;
class ModelConfigGameServer;

namespace engine {
class AdService;
}

class MediationAds : public BaseAds {
public:
    struct Account {
        std::string sdkKey;
        std::string bannerUnit;
        std::string interstitialUnit;
        std::string rewardedUnit;
        // content/Settings/ads.json ("sdkKey", "units.android.*"), overridden by the
        // environment variables RUINBOX_AD_KEY, RUINBOX_AD_BANNER_UNIT,
        // RUINBOX_AD_INTER_UNIT and RUINBOX_AD_REWARD_UNIT.
        static Account FromSettings();
    };
    // The record in force, read at each decision; null means the built-in defaults.
    using ConfigSource = std::function<const ModelConfigGameServer*()>;

    MediationAds(GameMgr* gameMgr, engine::AdService& service, Account account, ConfigSource config);
    ~MediationAds() override;

    // Starts the service once per run; later calls do nothing.
    void Init(AdditionAdsType type = AdditionAdsType::General) override;
    void RequestInterstitial(AdditionAdsType type) override;
    void RequestRewardvideo(AdditionAdsType type) override;
    void ShowBanner(AdditionAdsType type) override;
    void HideBanner(AdditionAdsType type) override;
    void ShowInterstitial(AdditionAdsType type, Action callback) override;
    void ShowRewardvideo(AdditionAdsType type, Action callback) override;
    bool IsBannerLoaded(AdditionAdsType type) override;
    bool IsInterstitialLoaded(AdditionAdsType type) override;
    bool IsRewardVideoLoaded(AdditionAdsType type) override;
    // The banner's height in screen pixels.
    float GetBannerHeight();

    bool isBannerShowing = false;
    bool isMRecShowing = false;
    bool isBannerLoaded = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;

    GameMgr* gameMgr = nullptr;

private:
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void InitializeBannerAds();
    const ModelConfigGameServer& Config() const;
    double GameTime() const;
    // Runs `f` on the main thread after `seconds` of real time, unless this adapter is gone.
    void After(double seconds, std::function<void()> f);
    static double RetryDelay(int attempt);

    engine::AdService& service_;
    Account account_;
    ConfigSource config_;
    bool initStarted_ = false;
    std::shared_ptr<engine::CallbackOwner::Token> lifetime_ = std::make_shared<engine::CallbackOwner::Token>();
};
