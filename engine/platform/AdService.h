// The advertising service the game's ad facade talks to: one account key, full-screen
// interstitials and rewarded videos (load, ready, show) and one banner. Real ad networks
// plug in behind this interface; the default is the embedded LocalAdNetwork.
//
//   engine::AdService& ads = engine::AdService::For(world);
//   ads.Initialize(key, [&] { ads.LoadInterstitial(unit); });
//   ads.SetInterstitialEvents({.loaded = [](const std::string& unit) { ... }});
//   if (ads.IsInterstitialReady(unit)) ads.ShowInterstitial(unit);
//
// Every event is delivered on the main thread, during a frame of the world the service
// belongs to, never from inside the call that caused it. Units are addressed by their
// identifiers; events carry the unit so one handler can serve several.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class World;

// Error codes reported with failed loads and shows (the common ad-network values).
namespace AdErrorCode {
constexpr int NoFill = 204;
constexpr int NotInitialized = -1;
constexpr int FullscreenAlreadyShowing = -23;
constexpr int NotReady = -24;
}  // namespace AdErrorCode

struct AdReward {
    std::string label = "reward";
    int amount = 1;
};

struct FullscreenAdEvents {
    std::function<void(const std::string& unit)> loaded;
    std::function<void(const std::string& unit, int errorCode)> loadFailed;
    std::function<void(const std::string& unit)> displayed;
    std::function<void(const std::string& unit, int errorCode)> displayFailed;
    std::function<void(const std::string& unit)> hidden;
    std::function<void(const std::string& unit)> clicked;
    std::function<void(const std::string& unit, const AdReward&)> rewarded;  // rewarded videos only
    std::function<void(const std::string& unit, double revenue)> revenuePaid;
};

struct BannerAdEvents {
    std::function<void(const std::string& unit)> loaded;
    std::function<void(const std::string& unit, int errorCode)> loadFailed;
    std::function<void(const std::string& unit)> clicked;
    std::function<void(const std::string& unit, double revenue)> revenuePaid;
};

enum class BannerPosition { BottomCenter, TopCenter };

class AdService {
public:
    virtual ~AdService() = default;

    // The service ads go through in `world`: the one installed with Install, otherwise the
    // embedded local network (created on first use).
    static AdService& For(World& world);
    static void Install(World& world, std::unique_ptr<AdService> service);

    // Starts the service with the account key; `done` runs once it is ready. Loads made
    // before that fail with AdErrorCode::NotInitialized.
    virtual void Initialize(const std::string& sdkKey, std::function<void()> done) = 0;
    virtual bool IsInitialized() const = 0;

    virtual void SetInterstitialEvents(FullscreenAdEvents events) = 0;
    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;

    virtual void SetRewardedEvents(FullscreenAdEvents events) = 0;
    virtual void LoadRewarded(const std::string& unit) = 0;
    virtual bool IsRewardedReady(const std::string& unit) const = 0;
    virtual void ShowRewarded(const std::string& unit) = 0;

    // The banner loads (and refreshes itself) once created; it is hidden until shown.
    virtual void SetBannerEvents(BannerAdEvents events) = 0;
    virtual void CreateBanner(const std::string& unit, BannerPosition position, const Color& background) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
    // Height of a banner across the full screen width, in density-independent units
    // (1/160 inch): multiply by dpi / 160 for pixels.
    virtual float AdaptiveBannerHeight() const = 0;
};

}  // namespace engine
