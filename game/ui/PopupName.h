// The screens and popups the game shows by name. The value is the key of PopupMgr's
// screen table; each entry names its template under content/UI.
#pragma once

enum class PopupName : int {
    UIHome = 0,
    UIChoosePlanet = 1,
    UIGameplayAstrivex = 2,
    PopupVideoNotAvailable = 3,
    PopupSettting = 4,
    PopupChangeWeapon = 5,
    UIGameplayCityDestroy = 6,
    PopupSettingHome = 7,
    PopupChooseCity = 8,
};
