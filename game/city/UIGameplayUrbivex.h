// The city gameplay screen, shown on CanvasGameplay while the city mode runs. A row of
// weapon buttons under "containWeapons" (button i for WeaponUrbivex i + 1, from
// "UI/bt_weaponUVXPrefab": name, icon, selection mark "active", video badge "go_ads",
// cool-down overlay "img_overlay"), the restart button "bt_reset", "bt_back" home,
// "bt_setting", and a city picker ("containCity", opened by "bt_change_city", closed by
// "bt_hide") whose buttons under "ContentCity" come from "UI/bt_cityPrefab".
//
//   screen->StartCountdownOverlayWeapon(WeaponUrbivex::Rocket);   // full, empty in 1 s
//
// A weapon or city that needs a rewarded video asks for one first and then stays unlocked
// for the run; a weapon whose content is not in the game shows greyed and takes no taps.
// Restarting and changing city are the breaks where an interstitial may show; changing
// weapon while one is ready asks first (PopupChangeWeapon).
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "game/shell/WeaponUrbivex.h"
#include "game/ui/BaseUI.h"
#include "game/ui/CanvasType.h"

namespace engine {
class Transform;
}

class UIGameplayUrbivex : public BaseUI {
public:
    engine::Button* bt_reset = nullptr;
    engine::RectTransform* trContainWeapon = nullptr;
    int current_index_weapon = -1;
    engine::Color colorActive = engine::Color::FromBytes(0, 255, 0, 255);
    engine::Color colorDefault{1, 1, 1, 1};
    float spacing_item_weapon = 220;
    float spacing_item_city = 353;
    engine::RectTransform* rectContentCity = nullptr;
    int current_index_city = -1;
    engine::GameObject* go_loading = nullptr;
    engine::GameObject* trContainCity = nullptr;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void GetAllComponents() override;
    void SetUIEvents() override;

    void OnClickWeapon(int _index);
    void OnClickCity(int _index, bool _isShowAds);
    void ResetWeaponSelected();
    void StartCountdownOverlayWeapon(WeaponUrbivex weapon);
    // "bt_reset": the default sky, an interstitial after 0.5 s, no weapon, the city reset.
    void OnRestart();

    engine::GameObject* WeaponItem(int i) const;
    engine::GameObject* CityItem(int i) const;

private:
    void SelectWeapon(int _index);
    void ShowCityPicker(bool shown);
    void ShowLoading();
    void MarkUnavailableWeapons();
    // Keeps the weapon row and the city list inside the screen's width, whatever its shape.
    void FitRows();
};
