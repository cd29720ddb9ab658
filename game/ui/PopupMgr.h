// Screens and popups by name on the six persistent canvases of the first scene, plus the
// loading overlay. GameMgr creates it at start-up once the canvases exist:
//
//   popupMgr = std::make_unique<PopupMgr>(this);
//   popupMgr->ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
//   popupMgr->HidePopUp(PopupName::PopupSettting);
//   popupMgr->ShowPopupText("Unlocked!", CanvasType::CanvasPopupGeneral);
//
// Screens come from SimplePool and go back to it, so a screen shown again is the same
// object with the state its controls had. Only the pool's most recent instance of a
// screen is seen by HidePopUp and CheckPopupActive.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/ui/CanvasType.h"
#include "game/ui/PopupName.h"
#include "game/ui/UIInfo.h"

class GameMgr;

class PopupMgr {
public:
    // Finds the canvases and shows the first loading overlay, loads the transient text
    // template and fills the screen table.
    explicit PopupMgr(GameMgr* gameMgr);

    void LoadCanvas();
    void LoadPrefabs();
    void SetInfoToDict();

    // The screen, pooled and laid out to fill the canvas; null when its template is missing.
    engine::GameObject* ShowPopup(PopupName popupname, CanvasType canvasType);
    void HidePopUp(PopupName popupname);
    // Whether the screen's template can be loaded (it is loaded and kept if so).
    bool CanShow(PopupName popupname);
    // Loads the screen's template and draws its icons, so its first showing costs only the
    // objects it makes.
    void Prepare(PopupName popupname);
    bool CheckPopupActive(PopupName popupname) const;

    void ActiveCanvasHome();
    void DeactiveCanvasHome();
    void ActiveCanvasGameplay();
    void DeactiveCanvasGameplay();

    // A short message over the canvas, taken away after GameConfig::TIME_HIDE_POPUP_TEXT
    // seconds of real time.
    void ShowPopupText(const std::string& content, CanvasType canvasType);

    // The live instance of a screen, or null (never shown, or hidden since).
    engine::GameObject* GetLastActiveobj(PopupName popupname) const;
    // The canvas of a type; null for a value outside the enumeration.
    engine::Transform* GetCanvas(CanvasType canvasType) const;
    // Template paths of the screens and popups that are shown now, in table order, for the
    // run report.
    std::vector<std::string> ShownScreenNames() const;

    GameMgr* gameMgr = nullptr;
    engine::TemplateRef popupTextPrefab;
    engine::Ref<engine::GameObject> trCanvasHome;
    engine::Ref<engine::GameObject> trCanvasPopupHome;
    engine::Ref<engine::GameObject> trCanvasGameplay;
    engine::Ref<engine::GameObject> trCanvasPopupGameplay;
    engine::Ref<engine::GameObject> trCanvasPopupGeneral;
    engine::Ref<engine::GameObject> blockUI;
    engine::Ref<engine::GameObject> ObjectLoading;
    float heightNavigationBar = 0;
    std::unique_ptr<std::map<PopupName, UIInfo>> uiPrefabs;

private:
    // The screen's template, loaded on first use; null when it cannot be loaded.
    const engine::Template* LoadTemplate(PopupName popupname);
    void PlaceOnCanvas(engine::GameObject* obj, CanvasType canvasType) const;
    engine::Ref<engine::GameObject> trCanvasLoading;
};
