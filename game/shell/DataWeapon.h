// One entry of a weapon catalogue: its display name and whether it stays locked until the
// player watches a rewarded video (cleared in memory only; never stored).
#pragma once

#include <string>

struct DataWeapon {
    std::string name;
    bool isUnlockByAds = false;
    bool operator==(const DataWeapon&) const = default;
};
