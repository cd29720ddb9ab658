// The base of every screen and popup. A screen finds its parts and wires its buttons once,
// when its object is first woken, in a fixed order; it keeps its "header" under the top
// cut-out of the display and lifts its "footer" above a shown banner each time it is
// enabled. A screen overrides GetAllComponents and SetUIEvents and calls the base first:
//
//   class UIHome : public BaseUI {
//       void SetUIEvents() override { BaseUI::SetUIEvents(); FindButton("bt_setting")->onClick.AddListener(...); }
//   };
//
// Screens are pooled: their creation steps run once per instance, their enable steps on
// every show.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/shell/DataWeapon.h"
#include "game/ui/CanvasType.h"

namespace engine {
class RectTransform;
class Button;
class Animator;
}  // namespace engine

class GameDataMgr;

class BaseUI : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    virtual void LoadPrefab();
    virtual void GetAllComponents();
    virtual void SetUIEvents();
    virtual void ButtonOnclickDefaultEvent();
    virtual void AddDelegateEvent();
    virtual void RemoveDelegateEvent();
    virtual void MoveUpContent();
    virtual void AlignHeaderWithSafeArea();
    virtual void AlignFooterWithBanner();

    // The gameplay screens' ad breaks. An interstitial is ready when the configuration shows
    // them, its delay since the last one has passed and one is loaded.
    bool IsInterReady();
    // A loaded rewarded video with `reward` on its reward, else the "video not available" notice.
    void ShowRewardedOrNotice(std::function<void()> reward, CanvasType noticeCanvas);
    // A tap on weapon `index` of a catalogue list (GameDataMgr::dataWeapons or
    // ::dataWeaponsCityDestroy): a locked weapon plays a rewarded video first, which unlocks it
    // and hides the item's "go_ads" badge; a change of weapon while an interstitial is ready
    // asks through the change-weapon popup; otherwise `select` runs at once. `select` is only
    // called while this screen lives.
    void ChooseWeapon(std::vector<DataWeapon> GameDataMgr::*list, int index, engine::GameObject* item, bool hadWeapon,
                      std::function<void(BaseUI&)> select);

    engine::RectTransform* rectContent = nullptr;
    float heightPopup = 0;
    float roofAnchorPosY = 0;
    float canvasHeight = 2500;
    engine::RectTransform* rectHeader = nullptr;
    engine::RectTransform* rectFooter = nullptr;
    engine::Vector2 def_AnchorPos_Footer{0, 0};

protected:
    // A descendant by name, the way every screen finds its controls; null when missing.
    engine::GameObject* FindChild(std::string_view name) const;
    engine::Button* FindButton(std::string_view name) const;
    // The same for the controls a screen cannot work without: a miss (or a control without
    // its button) is logged once, naming it and this screen.
    engine::GameObject* RequireChild(std::string_view name) const;
    engine::Button* RequireButton(std::string_view name) const;
    // Gives this screen back to the pool.
    void DespawnSelf();
};
