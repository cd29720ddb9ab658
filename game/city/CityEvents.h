// The city's hold on the event hub: the city reset (GameEvents::onRestartCityDestroy) and the
// earthquake pulses (onEarthQuake). Buildings, cars, towers, strikes and effects subscribe
// while enabled and unsubscribe when disabled. Quietly does nothing while no GameMgr (or no
// event hub) is up, so a city piece placed in a bare test world still runs.
#pragma once

#include <functional>

void SubscribeCityReset(const void* owner, std::function<void()> handler);
void UnsubscribeCityReset(const void* owner);
void RaiseCityReset();

void SubscribeEarthQuake(const void* owner, std::function<void(float)> handler);
void UnsubscribeEarthQuake(const void* owner);
void RaiseEarthQuake(float richter);
