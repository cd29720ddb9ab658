// The adapter for AdsNetwork::Basic: no ads at all. Requests do nothing and nothing is
// ever loaded; screens that ask it for a banner on entering a mode get no effect.
#pragma once

#include "game/services/BaseAds.h"

class BasicAds : public BaseAds {};
