// The embedded ad network: the default AdService, with no account and no connection.
// It answers a load after `fillSeconds` with an ad or with `noFillErrorCode` (whether an
// ad comes is drawn from engine::Random against `fillRate`, so a seeded run repeats),
// shows full-screen ads as an overlay with a countdown, and keeps a banner as a strip at
// the bottom of the screen.
//
// All of its timing is real time (the world's unscaled clock, through its main-thread
// queue): ads are a layer above the game and go on while the game is paused, the way a
// platform's ad view would. Events arrive during a later frame, never inside the call.
//
// The screen layer draws the overlay and the banner from overlay() and banner() and calls
// Close() when the player taps the close button; tests drive it the same way:
//
//   auto& ads = static_cast<engine::LocalAdNetwork&>(engine::AdService::For(world));
//   if (ads.overlay().canClose) ads.Close();
//
// A rewarded video grants its reward when its countdown ends; it can be closed earlier,
// and then grants nothing. An interstitial can be closed once its countdown has ended.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CallbackOwner.h"
#include "engine/platform/AdService.h"

namespace engine {

class LocalAdNetwork : public AdService {
public:
    struct Options {
        double initSeconds = 0.5;            // from Initialize to ready
        double fillSeconds = 1.5;            // from a load to its answer
        double fillRate = 1.0;               // share of loads that get an ad, 0 to 1
        int noFillErrorCode = AdErrorCode::NoFill;
        double adSeconds = 5;                // countdown of a full-screen ad
        double bannerRefreshSeconds = 30;    // the banner reloads itself this often
        double revenuePerImpression = 0.002;
        // content/Settings/ads.json, member "localNetwork"; missing values keep the above.
        static Options FromSettings();
    };

    struct Overlay {
        bool showing = false;
        bool rewarded = false;       // a rewarded video; otherwise an interstitial
        std::string unit;
        double secondsLeft = 0;
        bool canClose = false;
        bool rewardGranted = false;
    };

    struct Banner {
        bool created = false;
        bool loaded = false;         // has shown an ad at least once; stays so across refreshes
        bool visible = false;
        std::string unit;
        BannerPosition position = BannerPosition::BottomCenter;
        Color background{0, 0, 0, 1};
        float heightPixels = 0;
    };

    explicit LocalAdNetwork(World& world, Options options = Options::FromSettings());
    ~LocalAdNetwork() override;

    void SetOptions(const Options& options) { options_ = options; }
    const Options& options() const { return options_; }

    Overlay overlay() const;
    Banner banner() const;
    // Closes the full-screen ad when it may be closed; false (nothing happens) otherwise.
    bool Close();
    // How often Initialize was called (the game must start the service once per run).
    int initializeCalls() const { return initializeCalls_; }

    void Initialize(const std::string& sdkKey, std::function<void()> done) override;
    bool IsInitialized() const override { return initialized_; }

    void SetInterstitialEvents(FullscreenAdEvents events) override { interstitial_.events = std::move(events); }
    void LoadInterstitial(const std::string& unit) override { Load(interstitial_, unit); }
    bool IsInterstitialReady(const std::string& unit) const override { return IsReady(interstitial_, unit); }
    void ShowInterstitial(const std::string& unit) override { Show(interstitial_, unit); }

    void SetRewardedEvents(FullscreenAdEvents events) override { rewarded_.events = std::move(events); }
    void LoadRewarded(const std::string& unit) override { Load(rewarded_, unit); }
    bool IsRewardedReady(const std::string& unit) const override { return IsReady(rewarded_, unit); }
    void ShowRewarded(const std::string& unit) override { Show(rewarded_, unit); }

    void SetBannerEvents(BannerAdEvents events) override { bannerEvents_ = std::move(events); }
    void CreateBanner(const std::string& unit, BannerPosition position, const Color& background) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;
    // 50 on phones, 90 on screens at least 728 units wide.
    float AdaptiveBannerHeight() const override;

private:
    enum class UnitState { Idle, Loading, Ready };
    struct Format {
        bool rewarded = false;
        FullscreenAdEvents events;
        std::map<std::string, UnitState> units;
    };
    struct Showing {
        Format* format = nullptr;
        std::string unit;
        double endsAt = 0;           // real time
        uint64_t session = 0;
        bool rewardGranted = false;
    };

    void Load(Format& format, const std::string& unit);
    bool IsReady(const Format& format, const std::string& unit) const;
    void Show(Format& format, const std::string& unit);
    void GrantReward();
    void LoadBanner(uint64_t generation);
    bool DrawFill() const;
    double Now() const;
    // Runs `f` on the main thread after `seconds` of real time, unless this network is gone.
    template <class F>
    void Later(double seconds, F f);

    World& world_;
    Options options_;
    std::shared_ptr<CallbackOwner::Token> lifetime_ = std::make_shared<CallbackOwner::Token>();
    bool initialized_ = false;
    bool initializing_ = false;
    int initializeCalls_ = 0;
    std::vector<std::function<void()>> initWaiters_;
    Format interstitial_{false, {}, {}};
    Format rewarded_{true, {}, {}};
    std::unique_ptr<Showing> showing_;
    uint64_t sessions_ = 0;
    BannerAdEvents bannerEvents_;
    Banner banner_;
    uint64_t bannerGeneration_ = 0;
};

}  // namespace engine
