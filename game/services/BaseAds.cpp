/*
 * Supplies what an adapter inherits for the operations it does not override. Each show that takes
 * a callback replaces the one kept before, even with an empty one; an override that wants it kept
 * must call the base version.
 */
#include "game/services/BaseAds.h"

void BaseAds::Init(AdditionAdsType) {}
void BaseAds::RequestBanner(AdditionAdsType) {}
void BaseAds::RequestInterstitial(AdditionAdsType) {}
void BaseAds::RequestRewardvideo(AdditionAdsType) {}
void BaseAds::ShowBanner(AdditionAdsType) {}
void BaseAds::HideBanner(AdditionAdsType) {}
void BaseAds::ShowInterstitial(AdditionAdsType, Action callback) { callbackInterstitialClose = std::move(callback); }
void BaseAds::ShowRewardvideo(AdditionAdsType, Action callback) { callbackRewardvideoDone = std::move(callback); }
bool BaseAds::IsBannerLoaded(AdditionAdsType) { return false; }
bool BaseAds::IsInterstitialLoaded(AdditionAdsType) { return false; }
bool BaseAds::IsRewardVideoLoaded(AdditionAdsType) { return false; }
