// Placement of an ad request; every screen asks with General.
#pragma once

enum class AdditionAdsType : int {
    General = 0,
    BannerPauseGame = 1,
};
