// The adapter AdsMgr forwards every request to, one per AdsNetwork. The base does nothing
// and reports nothing loaded, except that the show operations keep the caller's callback
// for the adapter to call later (the rewarded one is the unlock action).
#pragma once

#include <functional>

#include "game/services/AdditionAdsType.h"

class BaseAds {
public:
    using Action = std::function<void()>;

    virtual ~BaseAds() = default;

    virtual void Init(AdditionAdsType type = AdditionAdsType::General);
    virtual void RequestBanner(AdditionAdsType type);
    virtual void RequestInterstitial(AdditionAdsType type);
    virtual void RequestRewardvideo(AdditionAdsType type);
    virtual void ShowBanner(AdditionAdsType type);
    virtual void HideBanner(AdditionAdsType type);
    virtual void ShowInterstitial(AdditionAdsType type, Action callback);
    virtual void ShowRewardvideo(AdditionAdsType type, Action callback);
    virtual bool IsBannerLoaded(AdditionAdsType type);
    virtual bool IsInterstitialLoaded(AdditionAdsType type);
    virtual bool IsRewardVideoLoaded(AdditionAdsType type);

    Action callbackRewardvideoDone;
    Action callbackInterstitialClose;
};
