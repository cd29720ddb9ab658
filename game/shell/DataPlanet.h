// One entry of the planet or city catalogue: its display name and whether it stays locked
// until the player watches a rewarded video (cleared in memory only; never stored).
#pragma once

#include <string>

struct DataPlanet {
    std::string name;
    bool isUnlockByAds = false;
    bool operator==(const DataPlanet&) const = default;
};
