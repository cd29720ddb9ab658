/*
 * Gives each network one adapter, made in the constructor and owned by the map, and turns the
 * AdsType of a request into the matching adapter call. Where a network has no adapter, requests do
 * nothing and loaded checks answer false, so callers need no test of their own. InitAds has to
 * come first for the mediation network, whose event handlers and first loads are set up only
 * there.
 */
#include "game/services/AdsMgr.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "game/services/BasicAds.h"
#include "game/shell/GameMgr.h"

AdsMgr::AdsMgr(GameMgr* gm, MediationAds::ConfigSource config, engine::AdService* service,
               MediationAds::Account account)
    : gameMgr(gm) {
    dictAdsNetwork[AdsNetwork::Basic] = std::make_unique<BasicAds>();
    // A service passed in wins over the world's own; with neither, the Mediation entry is not made
    // and Mediation() returns null.
    engine::World* world = gm ? gm->world() : nullptr;
    if (!service && world) service = &engine::AdService::For(*world);
    if (service) {
        dictAdsNetwork[AdsNetwork::Mediation] =
            std::make_unique<MediationAds>(gm, *service, std::move(account), std::move(config));
    } else {
        engine::Log::Warn("No advertising service: the game root is not in a world");
    }
}

BaseAds* AdsMgr::Adapter(AdsNetwork network) {
    // Uses find because operator[] would insert a null adapter for a network that has none.
    auto it = dictAdsNetwork.find(network);
    return it == dictAdsNetwork.end() ? nullptr : it->second.get();
}

MediationAds* AdsMgr::Mediation() { return dynamic_cast<MediationAds*>(Adapter(AdsNetwork::Mediation)); }

void AdsMgr::InitAds(AdsNetwork network) {
    if (BaseAds* ads = Adapter(network)) ads->Init(AdditionAdsType::General);
}

// Interstitials and rewarded videos both hand callbackReward to the adapter; a banner, or a
// network without an adapter, drops it uncalled.
void AdsMgr::ShowAds(AdsNetwork network, AdsType type, AdditionAdsType addition, BaseAds::Action callbackReward) {
    BaseAds* ads = Adapter(network);
    if (!ads) return;
    switch (type) {
        case AdsType::Banner: ads->ShowBanner(addition); break;
        case AdsType::Interstitial: ads->ShowInterstitial(addition, std::move(callbackReward)); break;
        case AdsType::RewardVideo: ads->ShowRewardvideo(addition, std::move(callbackReward)); break;
    }
}

void AdsMgr::HideBanner(AdsNetwork network, AdditionAdsType addition) {
    if (BaseAds* ads = Adapter(network)) ads->HideBanner(addition);
}

bool AdsMgr::CheckAdsLoaded(AdsNetwork network, AdsType type, AdditionAdsType addition) {
    BaseAds* ads = Adapter(network);
    if (!ads) return false;
    switch (type) {
        case AdsType::Banner: return ads->IsBannerLoaded(addition);
        case AdsType::Interstitial: return ads->IsInterstitialLoaded(addition);
        case AdsType::RewardVideo: return ads->IsRewardVideoLoaded(addition);
    }
    return false;
}

void AdsMgr::RequestAds(AdsNetwork network, AdsType type, AdditionAdsType addition) {
    BaseAds* ads = Adapter(network);
    if (!ads) return;
    switch (type) {
        case AdsType::Banner: ads->RequestBanner(addition); break;
        case AdsType::Interstitial: ads->RequestInterstitial(addition); break;
        case AdsType::RewardVideo: ads->RequestRewardvideo(addition); break;
    }
}

void AdsMgr::ReloadBanner(AdsNetwork, AdditionAdsType) {}
