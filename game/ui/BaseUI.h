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

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RectTransform;
class Button;
class Animator;
}  // namespace engine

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
