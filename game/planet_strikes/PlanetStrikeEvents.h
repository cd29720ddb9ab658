// The planet strikes' hold on GameEvents::onSwitchPlanet: subscribe while enabled,
// unsubscribe when disabled. Quietly does nothing while no GameMgr (or no event hub) is
// up, so a strike placed in a bare test world or an editor scene still runs.
#pragma once

#include <functional>

namespace Orbivex {

void SubscribeSwitchPlanet(const void* owner, std::function<void()> handler);
void UnsubscribeSwitchPlanet(const void* owner);

}  // namespace Orbivex
