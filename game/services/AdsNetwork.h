// The ad network adapters AdsMgr forwards to: Basic does nothing, Mediation drives the
// platform's advertising service.
#pragma once

enum class AdsNetwork : int {
    Basic = 0,
    Mediation = 1,
};
