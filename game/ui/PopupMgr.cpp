/*
 * Turns a screen name into a pooled object on a canvas. SetInfoToDict maps each name to a template
 * path, LoadTemplate loads and caches the template, SimplePool supplies the instance and
 * PlaceOnCanvas resets its parent, scale and offsets. Hiding and state queries find the instance
 * through the same cached template, so they never load anything themselves. Short text messages
 * bypass the table: they have their own template, and a timer gives them back to the pool.
 */
#include "game/ui/PopupMgr.h"

#include <array>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Mylog.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/PopupText.h"
#include "game/ui/UIIcon.h"

namespace {

// Prefers the manager's own world and falls back to the current one when the manager or its object
// has none.
engine::World* WorldOf(GameMgr* gameMgr) {
    if (gameMgr && gameMgr->gameObject() && gameMgr->gameObject()->world()) return gameMgr->gameObject()->world();
    return engine::World::Current();
}

// Indexed by the numeric value of PopupName, so the order must match the enumeration and a new
// screen needs an entry here as well as in the table of SetInfoToDict. Value 5, for example, reads
// "PopupChangeWeapon".
constexpr std::array<const char*, 9> kPopupNames = {
    "UIHome",          "UIChoosePlanet",    "UIGameplayAstrivex",    "PopupVideoNotAvailable", "PopupSettting",
    "PopupChangeWeapon", "UIGameplayCityDestroy", "PopupSettingHome", "PopupChooseCity"};

void SetActive(const engine::Ref<engine::GameObject>& obj, bool value) {
    if (engine::GameObject* g = obj.Get()) g->SetActive(value);
}

}  // namespace

PopupMgr::PopupMgr(GameMgr* gameMgr) : gameMgr(gameMgr) {
    LoadCanvas();
    LoadPrefabs();
    SetInfoToDict();
}

void PopupMgr::LoadCanvas() {
    engine::World* world = WorldOf(gameMgr);
    // Without a world the canvas references stay empty, and GetCanvas then returns null for each
    // type.
    if (!world) return;
    trCanvasHome = TransformUltil::RequireInWorld(*world, "CanvasHome");
    trCanvasPopupHome = TransformUltil::RequireInWorld(*world, "CanvasPopupHome");
    trCanvasGameplay = TransformUltil::RequireInWorld(*world, "CanvasGameplay");
    trCanvasPopupGameplay = TransformUltil::RequireInWorld(*world, "CanvasPopupGameplay");
    trCanvasPopupGeneral = TransformUltil::RequireInWorld(*world, "CanvasPopupGeneral");
    trCanvasLoading = TransformUltil::RequireInWorld(*world, "CanvasLoading");
    if (engine::GameObject* loading = trCanvasLoading.Get()) {
        if (engine::Transform* first = TransformUltil::RequireTransformRecursive(&loading->transform(), "firstLoading")) {
            // Kept so the overlay can be reached later without another search; this class switches
            // it on but does not switch it off.
            ObjectLoading = first->gameObject();
            first->gameObject()->SetActive(true);
        }
    }
}

void PopupMgr::LoadPrefabs() { popupTextPrefab = engine::TemplateRef("UI/PopupText"); }

void PopupMgr::SetInfoToDict() {
    uiPrefabs = std::make_unique<std::map<PopupName, UIInfo>>();
    const std::pair<PopupName, const char*> table[] = {
        {PopupName::UIHome, "UI/UIHome"},
        {PopupName::UIChoosePlanet, "UI/UIChoosePlanet"},
        {PopupName::UIGameplayAstrivex, "UI/UIGameplay"},
        {PopupName::PopupVideoNotAvailable, "UI/PopupVideoNotAvailable"},
        {PopupName::PopupSettting, "UI/PopupSettting"},
        {PopupName::PopupChangeWeapon, "UI/PopupChangeWeapon"},
        {PopupName::UIGameplayCityDestroy, "UI/UIGameplayUrbivex"},
        {PopupName::PopupSettingHome, "UI/PopupSetttingHome"},
        {PopupName::PopupChooseCity, "UI/UIChooseCity"},
    };
    // A null template marks an entry as not loaded yet; LoadTemplate fills it in on first use.
    for (const auto& [name, path] : table) uiPrefabs->emplace(name, UIInfo{nullptr, path});
}

engine::Transform* PopupMgr::GetCanvas(CanvasType canvasType) const {
    const engine::Ref<engine::GameObject>* canvas = nullptr;
    switch (canvasType) {
        case CanvasType::CanvasMainHome: canvas = &trCanvasHome; break;
        case CanvasType::CanvasPopupHome: canvas = &trCanvasPopupHome; break;
        case CanvasType::CanvasGameplay: canvas = &trCanvasGameplay; break;
        case CanvasType::CanvasPopupGameplay: canvas = &trCanvasPopupGameplay; break;
        case CanvasType::CanvasPopupGeneral: canvas = &trCanvasPopupGeneral; break;
    }
    if (!canvas) return nullptr;
    engine::GameObject* g = canvas->Get();
    // The reference is resolved on every call, so a canvas that was not found or no longer exists
    // gives null rather than a stale pointer.
    return g ? &g->transform() : nullptr;
}

void PopupMgr::PlaceOnCanvas(engine::GameObject* obj, CanvasType canvasType) const {
    if (engine::Transform* canvas = GetCanvas(canvasType)) {
        obj->transform().SetParent(canvas, false);
        // Popup canvases stack: the newest popup draws over the ones shown before it.
        if (canvasType == CanvasType::CanvasPopupHome || canvasType == CanvasType::CanvasPopupGameplay ||
            canvasType == CanvasType::CanvasPopupGeneral)
            obj->transform().SetAsLastSibling();
    }
    // A reused object can carry scale and offsets from its last showing or its animations, so they
    // are reset each time, even when no canvas was found.
    obj->transform().SetLocalScale({1, 1, 1});
    if (auto* rect = obj->GetComponent<engine::RectTransform>()) {
        rect->anchoredPosition = {0, 0};
        // Zero offsets put the corners of the rect on its anchors, so a screen with stretched
        // anchors fills the whole canvas.
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
}

const engine::Template* PopupMgr::LoadTemplate(PopupName popupname) {
    auto it = uiPrefabs->find(popupname);
    if (it == uiPrefabs->end()) return nullptr;
    UIInfo& info = it->second;
    // A missing template is logged once by the loader; every later show quietly yields nothing.
    if (!info.uiPrefab) info.uiPrefab = engine::Template::Load(info.uiResoucePath);
    return info.uiPrefab;
}

// Tests the template without spawning anything. It is not const because a successful test also
// caches the template for the later show.
bool PopupMgr::CanShow(PopupName popupname) { return LoadTemplate(popupname) != nullptr; }

void PopupMgr::Prepare(PopupName popupname) {
    // Icons are drawn from the template itself, so no instance is needed yet.
    if (const engine::Template* screen = LoadTemplate(popupname)) UIIcon::DrawIcons(*screen);
}

engine::GameObject* PopupMgr::ShowPopup(PopupName popupname, CanvasType canvasType) {
    const engine::Template* prefab = LoadTemplate(popupname);
    if (!prefab) return nullptr;
    engine::GameObject* obj = SimplePool::Spawn(prefab, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    if (!obj) return nullptr;
    // The object is returned after placement, and openers then set their callbacks on it, as
    // ChooseWeapon does with callbackButtonOk. A null result means there is nothing to configure.
    PlaceOnCanvas(obj, canvasType);
    return obj;
}

engine::GameObject* PopupMgr::GetLastActiveobj(PopupName popupname) const {
    auto it = uiPrefabs->find(popupname);
    // A template that was never loaded cannot have been spawned by this manager, so the answer is
    // null without touching the pool.
    if (it == uiPrefabs->end() || !it->second.uiPrefab) return nullptr;
    return SimplePool::GetLastActiveobj(it->second.uiPrefab);
}

void PopupMgr::HidePopUp(PopupName popupname) {
    // Hiding a screen that has no live instance does nothing, so callers need not check first.
    if (engine::GameObject* obj = GetLastActiveobj(popupname)) SimplePool::Despawn(obj);
}

bool PopupMgr::CheckPopupActive(PopupName popupname) const {
    engine::GameObject* obj = GetLastActiveobj(popupname);
    // Looks at the object's own flag only: a screen on a deactivated canvas still counts as active
    // here, unlike in ShownScreenNames.
    return obj && obj->activeSelf();
}

void PopupMgr::ActiveCanvasHome() {
    SetActive(trCanvasHome, true);
    SetActive(trCanvasPopupHome, true);
}

void PopupMgr::DeactiveCanvasHome() {
    // Hides the screens by switching off their parents, without giving them back to the pool, so
    // ActiveCanvasHome brings the same ones back. The general popup canvas and the loading canvas
    // are left alone.
    SetActive(trCanvasHome, false);
    SetActive(trCanvasPopupHome, false);
}

void PopupMgr::ActiveCanvasGameplay() {
    SetActive(trCanvasGameplay, true);
    SetActive(trCanvasPopupGameplay, true);
}

void PopupMgr::DeactiveCanvasGameplay() {
    SetActive(trCanvasGameplay, false);
    SetActive(trCanvasPopupGameplay, false);
}

void PopupMgr::ShowPopupText(const std::string& content, CanvasType canvasType) {
    const engine::Template* prefab = popupTextPrefab.Get();
    if (!prefab) return;
    engine::GameObject* obj = SimplePool::Spawn(prefab, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    if (!obj) return;
    PlaceOnCanvas(obj, canvasType);
    PopupText* popup = obj->GetComponent<PopupText>();
    if (popup) popup->SetContent(content);
    // A text given back and shown again for a newer message keeps the newer message's
    // full time: only the timer of the current showing may take it away.
    const int showing = popup ? ++popup->showCount : 0;
    engine::World* world = obj->world();
    if (!world) return;
    engine::Ref<engine::GameObject> ref(obj);
    world->mainThread().PostDelayed(obj, GameConfig::TIME_HIDE_POPUP_TEXT, [ref, showing] {
        engine::GameObject* g = ref.Get();
        // An inactive text has already been given back, so it must not be despawned a second time.
        if (!g->activeSelf()) return;
        if (auto* p = g->GetComponent<PopupText>(); p && p->showCount != showing) return;
        SimplePool::Despawn(g);
    });
}

std::vector<std::string> PopupMgr::ShownScreenNames() const {
    std::vector<std::string> names;
    if (!uiPrefabs) return names;
    // The map iterates by key, so the names come out in the order of the enumeration's values,
    // whatever order the entries were added in.
    for (const auto& [name, info] : *uiPrefabs) {
        if (!info.uiPrefab) continue;
        engine::GameObject* obj = SimplePool::GetLastActiveobj(info.uiPrefab);
        // Checks the parents too, so a live screen under a switched-off canvas is not reported as
        // shown.
        if (obj && obj->activeInHierarchy()) names.emplace_back(kPopupNames[static_cast<int>(name)]);
    }
    return names;
}
