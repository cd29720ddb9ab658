// The advertising facade every screen calls. Each request names an AdsNetwork and is
// forwarded to that network's adapter (dictAdsNetwork); the Basic adapter does nothing.
//
//   adsMgr.ShowAds(AdsNetwork::Mediation, AdsType::Interstitial, AdditionAdsType::General, nullptr);
//   if (adsMgr.CheckAdsLoaded(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General))
//       adsMgr.ShowAds(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General, unlock);
//
// Construction starts nothing; InitAds(Mediation) starts the advertising service, once.
// The mediation adapter reads the configuration record in force through `config`
// (typically [gm] { return &gm->remoteConfigMgr->GetConfigPlatform(); }) and reaches the
// world's ad service unless another is given.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "game/services/AdditionAdsType.h"
#include "game/services/AdsNetwork.h"
#include "game/services/AdsType.h"
#include "game/services/BaseAds.h"
#include "game/services/MediationAds.h"

class GameMgr;

namespace engine {
class AdService;
}

class AdsMgr {
public:
    AdsMgr(GameMgr* gameMgr, MediationAds::ConfigSource config, engine::AdService* service = nullptr,
           MediationAds::Account account = MediationAds::Account::FromSettings());
    AdsMgr(const AdsMgr&) = delete;
    AdsMgr& operator=(const AdsMgr&) = delete;

    void InitAds(AdsNetwork network);
    void ShowAds(AdsNetwork network, AdsType type, AdditionAdsType addition, BaseAds::Action callbackReward);
    void HideBanner(AdsNetwork network, AdditionAdsType addition);
    bool CheckAdsLoaded(AdsNetwork network, AdsType type, AdditionAdsType addition);
    void RequestAds(AdsNetwork network, AdsType type, AdditionAdsType addition);
    void ReloadBanner(AdsNetwork network, AdditionAdsType addition);

    // The mediation adapter (for its banner height); null if it was not made.
    MediationAds* Mediation();

    GameMgr* gameMgr = nullptr;
    std::map<AdsNetwork, std::unique_ptr<BaseAds>> dictAdsNetwork;

private:
    BaseAds* Adapter(AdsNetwork network);
};
