// The planet gameplay screen, shown over the planet on CanvasGameplay while the planet mode
// is in its gameplay state. It carries the weapon bar ("containWeapons", two rows, button i
// for WeaponType i + 1, each with its name, icon, selection mark "active", video badge
// "go_ads" and cool-down overlay "img_overlay"), a planet panel ("containPlanet") and a sky
// panel ("containBackground") that open from their buttons, a reset button, the settings
// button, the planet's name and a loading cover "go_loading" that hides itself.
//
// The screen restarts a weapon's cool-down after each launch, which the planet input loop
// announces through GameEvents::onWeaponLaunched:
//
//   gameEvents->onWeaponLaunched.Invoke(WeaponType::Blackhole);   // overlay full, empty in 5.5 s
//
// Weapons, planets and skies marked in the catalogue as unlocked by a rewarded video ask
// for one first and then stay unlocked for the run. A weapon that cannot launch (its
// templates are not in the content) is greyed out and offers no video. Switching planet,
// changing sky and resetting are the breaks where an interstitial may show; changing
// weapon while one is ready asks for confirmation first (PopupChangeWeapon). While no
// weapon is chosen, a "Pick a weapon" hint sits over the bar.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "game/shell/WeaponType.h"
#include "game/ui/BaseUI.h"
#include "game/ui/CanvasType.h"

namespace engine {
class Text;
class Transform;
class World;
}  // namespace engine

class UIGameplay : public BaseUI {
public:
    // Loads the screen's templates, draws their icons and loads the weapon templates its
    // buttons check, behind the planet scene's loading cover (the planet controller is up):
    // the player's "play" press then only makes the screen's objects.
    static void Prepare();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    void GetAllComponents() override;
    void SetUIEvents() override;
    void AddDelegateEvent() override;
    void RemoveDelegateEvent() override;

    void StartCountdownOverlayWeapon(WeaponType _weapontype);

    void OnClickBgEvent(int _index, bool _ishowAds);
    void OnClickPlanet(int _index, bool _isShowAds);
    void OnClickWeapon(int _index);
    void ResetWeaponSelected();
    void HidePanelChangeBackground();
    void HidePanelChangePlanet();
    // "bt_reset": restore the current planet behind the loading cover.
    void OnReset();
    void TogglePanelChangePlanet();
    void TogglePanelChangeBackground();

    engine::Button* bt_change_background = nullptr;
    engine::Button* bt_reset = nullptr;
    engine::Transform* trContainBg = nullptr;
    engine::Transform* trContainPlanet = nullptr;
    engine::RectTransform* trContainWeapon = nullptr;
    engine::RectTransform* rectContentPlanet = nullptr;
    engine::RectTransform* rectContentBackground = nullptr;
    engine::Button* bt_change_planet = nullptr;
    int current_index_planet = -1;
    int current_index_bg = -1;
    int current_index_weapon = -1;
    bool isShowChangePlanet = false;
    bool isShowChangeBackground = false;
    engine::Color colorActive = engine::Color::FromBytes(0, 255, 0, 255);
    engine::Color colorDefault{1, 1, 1, 1};
    engine::GameObject* go_loading = nullptr;
    engine::Text* txt_name_planet = nullptr;
    float spacing_item_bg = 165;
    float spacing_item_planet = 180;
    float spacing_item_weapon = 220;
    // "Pick a weapon" over the weapon bar while no weapon is chosen: a tap on the planet
    // does nothing until one is.
    engine::GameObject* go_hint_weapon = nullptr;

    // Item i of the weapon bar, the planet list and the sky list, or null.
    engine::GameObject* WeaponItem(int i) const;
    engine::GameObject* PlanetItem(int i) const;
    engine::GameObject* BackgroundItem(int i) const;

private:
    void SelectWeapon(int _index);
    // Greys the weapons that cannot launch (no video offered for them) and brings back the rest.
    void ShowWeaponAvailability();
    void MakeWeaponHint(engine::World& world);
    void ShowWeaponHint(bool show);
    void SwitchToPlanet(int _index);
    void ShowLoading();
    static void ShowInterstitialNow();
    void TogglePanel(engine::Transform* panel, bool& isShown);
    void HidePanel(engine::Transform* panel, bool& isShown);
    // Keeps the scrolling lists inside the screen's width, whatever its shape.
    void FitLists();
    // Frames the planet in the space the header, the name and the weapon bar leave.
    void FramePlanet();
};
