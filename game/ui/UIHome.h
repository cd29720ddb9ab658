// The home screen: the planet mode, the city select screen and the settings. Its template
// "UI/UIHome" holds the buttons "bt_astrivex", "bt_city_destroy" and "bt_setting". The city
// button shows as not available while there is no city select screen to open.
#pragma once

#include "game/ui/BaseUI.h"

class UIHome : public BaseUI {
public:
    void OnEnable() override;
    void SetUIEvents() override;
};
