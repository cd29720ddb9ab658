// The kinds of advertisement a screen can ask AdsMgr for.
#pragma once

enum class AdsType : int {
    Banner = 0,
    Interstitial = 1,
    RewardVideo = 2,
};
