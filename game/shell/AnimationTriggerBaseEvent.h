// Operations that an object's own animation calls from its events: switch the object off,
// give it back to the pool, destroy it, or ask for an interstitial ad. Put it on the
// template next to the Animator and name the operation in the clip's event:
//
//   { "type": "AnimationTriggerBaseEvent" },
//   { "type": "Animator", ... "events": [ { "time": 1.2, "function": "DespawnSelf" } ] }
#pragma once

#include "engine/core/Component.h"

class AnimationTriggerBaseEvent : public engine::Component {
public:
    void DisableSelf();
    void DespawnSelf();
    void DestroySelf();
    // An interstitial of the mediated network, general placement, without a callback; the
    // ads pacing decides whether one actually shows.
    void ShowInterAds();
};
