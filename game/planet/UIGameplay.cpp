/*
 * Runs the in-game screen: it builds the weapon, planet and sky lists, wires their buttons and
 * keeps marks, badges, cool-downs and panels in step with the game. An item's position in its list
 * is also its index in the matching data list, and handlers, sprites and badges rely on that.
 * GetAllComponents has to build the items before SetUIEvents wires them. Clicks end in
 * SelectWeapon, SwitchToPlanet or OnClickBgEvent, which move the "active" mark and store the new
 * index; a negative index means nothing is chosen yet. LateUpdate refits the lists and the
 * planet's frame to the current layout.
 */
#include "game/planet/UIGameplay.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/MaterialMgr.h"
#include "game/shell/SpriteMgr.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/ControlAvailability.h"
#include "game/ui/ItemParts.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIIcon.h"
#include "game/ui/UIMgr.h"

namespace {

constexpr auto M = AdsNetwork::Mediation;
constexpr auto G = AdditionAdsType::General;

// Null when there is no GameMgr; the three getters below pass that null on, so their callers test
// one pointer.
GameMgr* Root() { return GameMgr::instance.Get(); }
GameDataMgr* Catalogue() { return Root() ? Root()->gameDataMgr.get() : nullptr; }
AdsMgr* Ads() { return Root() ? Root()->adsMgr.get() : nullptr; }
PopupMgr* Popups() { return Root() ? Root()->popupMgr.get() : nullptr; }

engine::RectTransform* RectOf(engine::Transform* t) {
    return t ? t->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

void SetWidth(engine::RectTransform* rect, float width) {
    if (rect) rect->sizeDelta.x = width;
}

// The templates the screen makes its lists and hint from.
constexpr const char* kPlanetItem = "UI/bt_planetPrefab";
constexpr const char* kWeaponItem = "UI/bt_weaponPrefab";
constexpr const char* kSkyItem = "UI/bt_backgroundPrefab";
constexpr const char* kWeaponHint = "UI/HintPickWeapon";

// The weapon the i-th button of the weapon bar launches (the catalogue's order; 0 is none).
WeaponType WeaponOfButton(int i) { return static_cast<WeaponType>(i + 1); }

template <class T>
const T* Entry(const std::vector<T>& list, int i) {
    // Returns a pointer into the list itself, or null when i is out of range. It must not be kept
    // across a change to the list's size.
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// --- creation ---

void UIGameplay::Prepare() {
    if (PopupMgr* popups = Popups()) popups->Prepare(PopupName::UIGameplayAstrivex);
    for (const char* path : {kPlanetItem, kWeaponItem, kSkyItem, kWeaponHint})
        if (const engine::Template* t = engine::Template::Load(path)) UIIcon::DrawIcons(*t);
    // The templates ShowWeaponAvailability checks, loaded and kept now.
    PlanetMgr* planets = PlanetMgr::instance.Get();
    // The answers are dropped here; the calls are made for the loading they cause.
    if (GameDataMgr* data = Catalogue(); planets && data)
        for (int i = 0; i < static_cast<int>(data->dataWeapons.size()); ++i) planets->CanLaunch(WeaponOfButton(i));
}

void UIGameplay::Awake() {
    BaseUI::Awake();
    if (GameMgr* gm = Root(); gm && gm->uiMgr) gm->uiMgr->uiGameplay = engine::Ref<BaseUI>(this);
}

void UIGameplay::AddDelegateEvent() {
    BaseUI::AddDelegateEvent();
    // The listener is registered under this, the same key RemoveDelegateEvent uses to take it out
    // again.
    if (GameMgr* gm = Root(); gm && gm->gameEvents)
        gm->gameEvents->onWeaponLaunched.Add(this, [this](WeaponType weapon) { StartCountdownOverlayWeapon(weapon); });
}

void UIGameplay::RemoveDelegateEvent() {
    // Has to go before the screen does, since the listener captured a bare this.
    if (GameMgr* gm = Root(); gm && gm->gameEvents) gm->gameEvents->onWeaponLaunched.Remove(this);
    BaseUI::RemoveDelegateEvent();
}

void UIGameplay::GetAllComponents() {
    BaseUI::GetAllComponents();
    if (engine::GameObject* g = RequireChild("bt_change_background")) bt_change_background = g->GetComponent<engine::Button>();
    bt_reset = RequireButton("bt_reset");
    bt_change_planet = RequireButton("bt_change_planet");
    if (engine::GameObject* g = RequireChild("containBackground")) trContainBg = &g->transform();
    if (engine::GameObject* g = RequireChild("containPlanet")) trContainPlanet = &g->transform();
    if (engine::GameObject* g = RequireChild("containWeapons")) trContainWeapon = g->GetComponent<engine::RectTransform>();
    // Both scrolling lists keep their items under a child named "Content", so the search starts
    // from each panel and not from the screen, where the name would be ambiguous.
    rectContentPlanet = RectOf(trContainPlanet ? TransformUltil::RequireTransformRecursive(trContainPlanet, "Content") : nullptr);
    rectContentBackground = RectOf(trContainBg ? TransformUltil::RequireTransformRecursive(trContainBg, "Content") : nullptr);
    go_loading = RequireChild("go_loading");
    if (engine::GameObject* g = RequireChild("txt_name_planet")) txt_name_planet = g->GetComponent<engine::Text>();
    if (auto* b = ItemParts::Component<engine::Button>(trContainBg ? trContainBg->gameObject() : nullptr, "bt_hide"))
        b->onClick.AddListener([this] { HidePanelChangeBackground(); });
    if (auto* b = ItemParts::Component<engine::Button>(trContainPlanet ? trContainPlanet->gameObject() : nullptr, "bt_hide"))
        b->onClick.AddListener([this] { HidePanelChangePlanet(); });

    GameDataMgr* data = Catalogue();
    MaterialMgr* mats = MaterialMgr::Current();
    SpriteMgr* sprites = SpriteMgr::Current();
    const int planets = data ? static_cast<int>(data->dataPlanets.size()) : 0;
    const int weapons = data ? static_cast<int>(data->dataWeapons.size()) : 0;
    const int skies = mats ? static_cast<int>(mats->mat_nebula_skies.size()) : 0;
    // The weapon bar has two rows, rounded up to whole columns: 9 weapons need (9 + 1) / 2 = 5
    // columns.
    const int columns = (weapons + 1) / 2;
    // The widths set here are the full length of the lists; FitLists reads them back to decide how
    // wide the frames may be.
    SetWidth(rectContentBackground, spacing_item_bg * static_cast<float>(skies));
    SetWidth(rectContentPlanet, spacing_item_planet * static_cast<float>(planets));
    SetWidth(trContainWeapon, spacing_item_weapon * static_cast<float>(columns));
    if (trContainWeapon)
        if (auto* grid = trContainWeapon->GetComponent<engine::GridLayoutGroup>()) {
            grid->constraint = engine::GridConstraint::FixedColumnCount;
            // An empty catalogue still gives the grid one column.
            grid->constraintCount = std::max(1, columns);
        }

    engine::World& w = *world();
    const engine::Template* planetItem = engine::Template::Load(kPlanetItem);
    const engine::Template* weaponItem = engine::Template::Load(kWeaponItem);
    const engine::Template* skyItem = engine::Template::Load(kSkyItem);
    for (int i = 0; i < planets; ++i) {
        engine::GameObject* item = ItemParts::Ensure(w, rectContentPlanet, i, planetItem);
        // Without an item there is nothing to fill in, so the list ends here; the loops for
        // weapons and skies do the same.
        if (!item) break;
        const DataPlanet& planet = data->dataPlanets[static_cast<size_t>(i)];
        if (auto* t = ItemParts::Component<engine::Text>(item, "txt_name")) t->text = planet.name;
        if (auto* img = ItemParts::Component<engine::Image>(item, "img_planet"); img && sprites)
            if (const auto* sprite = Entry(sprites->spritePlanets, i)) img->sprite = *sprite;
        // Marks start switched off; SwitchToPlanet turns on the one for the planet in play.
        ItemParts::SetActive(item, "active", false);
        ItemParts::SetActive(item, "go_ads", planet.isUnlockByAds);
    }
    for (int i = 0; i < weapons; ++i) {
        engine::GameObject* item = ItemParts::Ensure(w, trContainWeapon, i, weaponItem);
        if (!item) break;
        const DataWeapon& weapon = data->dataWeapons[static_cast<size_t>(i)];
        if (auto* t = ItemParts::Component<engine::Text>(item, "txt_name")) t->text = weapon.name;
        if (auto* img = ItemParts::Component<engine::Image>(item, "img_weapon"); img && sprites)
            if (const auto* sprite = Entry(sprites->spriteWeapons, i)) img->sprite = *sprite;
        ItemParts::SetActive(item, "active", false);
        ItemParts::SetActive(item, "go_ads", weapon.isUnlockByAds);
    }
    MakeWeaponHint(w);
    for (int i = 0; i < skies; ++i) {
        engine::GameObject* item = ItemParts::Ensure(w, rectContentBackground, i, skyItem);
        if (!item) break;
        // A sky button shows its picture on its own Image, while planets and weapons use a named
        // child.
        if (auto* img = item->GetComponent<engine::Image>(); img && sprites)
            if (const auto* sprite = Entry(sprites->spriteNebulas, i)) img->sprite = *sprite;
        ItemParts::SetActive(item, "active", false);
    }
}

void UIGameplay::SetUIEvents() {
    BaseUI::SetUIEvents();
    if (engine::Button* b = RequireButton("bt_setting"))
        b->onClick.AddListener([] {
            if (PopupMgr* popups = Popups()) popups->ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupGameplay);
        });
    // An item that is missing or has no Button is skipped, so one incomplete item does not stop
    // the rest from being wired.
    auto wire = [](engine::GameObject* item, std::function<void()> action) {
        if (auto* b = item ? item->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener(std::move(action));
    };
    // Counts the children that exist, not the catalogue entries, because building may have stopped
    // early. The click handlers check the index against the data themselves.
    const int skies = rectContentBackground ? rectContentBackground->transform()->childCount() : 0;
    // The index is captured by value, as i is gone by the time of a click. Passing true marks a
    // player's own choice, which may bring up an interstitial.
    for (int i = 0; i < skies; ++i) wire(BackgroundItem(i), [this, i] { OnClickBgEvent(i, true); });
    const int planets = rectContentPlanet ? rectContentPlanet->transform()->childCount() : 0;
    for (int i = 0; i < planets; ++i) wire(PlanetItem(i), [this, i] { OnClickPlanet(i, true); });
    const int weapons = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    for (int i = 0; i < weapons; ++i) wire(WeaponItem(i), [this, i] { OnClickWeapon(i); });
    if (bt_reset) bt_reset->onClick.AddListener([this] { OnReset(); });
    if (bt_change_planet) bt_change_planet->onClick.AddListener([this] { TogglePanelChangePlanet(); });
    if (bt_change_background) bt_change_background->onClick.AddListener([this] { TogglePanelChangeBackground(); });
}

void UIGameplay::Start() {
    BaseUI::Start();
    // Starts on the third sky without an ad. With fewer than three skies the index is unknown and
    // the scene keeps the sky it has.
    OnClickBgEvent(2, false);
}

void UIGameplay::OnEnable() {
    BaseUI::OnEnable();
    // Panels are switched off directly and their flags cleared with them; if the two disagreed,
    // the first press of a panel button would do the opposite of what is seen.
    if (trContainPlanet) trContainPlanet->gameObject()->SetActive(false);
    if (trContainBg) trContainBg->gameObject()->SetActive(false);
    isShowChangePlanet = false;
    isShowChangeBackground = false;
    if (AdsMgr* ads = Ads()) ads->ShowAds(M, AdsType::Banner, G, nullptr);
    ShowLoading();
    ResetWeaponSelected();
    ShowWeaponAvailability();
    // Takes over the planet PlanetMgr is on. If it is already this screen's current planet, the
    // call does no more than close the panel.
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) OnClickPlanet(static_cast<int>(planets->currentPlanet), false);
    // The flags may have changed since the items were built, for example after a video on the
    // planet select screen, so the badges are read again.
    if (GameDataMgr* data = Catalogue())
        for (int i = 0; i < static_cast<int>(data->dataPlanets.size()); ++i)
            ItemParts::SetActive(PlanetItem(i), "go_ads", data->dataPlanets[static_cast<size_t>(i)].isUnlockByAds);
    FitLists();
}

void UIGameplay::LateUpdate() {
    FitLists();
    // The banner may come up after the screen was shown; the bar then moves above it.
    AlignFooterWithBanner();
    // Comes after the footer has been aligned, because the lower edge of the planet's area is
    // taken from the footer's rectangle.
    FramePlanet();
}

void UIGameplay::FramePlanet() {
    // The planet sits between the name under the header and the top of the weapon bar.
    PlanetMgr* planets = PlanetMgr::instance.Get();
    // The footer is required, as it gives the lower edge. The header and the name are optional and
    // can only lower the top.
    if (!planets || !rectFooter || !rectFooter->laidOut()) return;
    float top = static_cast<float>(engine::Screen::height());
    // The lowest edge wins: with a height of 1920, a header ending at 1750 and a name ending at
    // 1680, top ends up at 1680.
    if (rectHeader && rectHeader->laidOut()) top = std::min(top, rectHeader->pixelRect().min.y);
    if (auto* name = txt_name_planet ? txt_name_planet->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
        name && name->laidOut())
        top = std::min(top, name->pixelRect().min.y);
    const float bottom = rectFooter->pixelRect().max.y;
    planets->FramePlanet({{0, bottom}, {static_cast<float>(engine::Screen::width()), top}});
}

// --- items ---

engine::GameObject* UIGameplay::WeaponItem(int i) const {
    return ItemParts::At(trContainWeapon, i);
}
engine::GameObject* UIGameplay::PlanetItem(int i) const {
    return ItemParts::At(rectContentPlanet, i);
}
engine::GameObject* UIGameplay::BackgroundItem(int i) const {
    return ItemParts::At(rectContentBackground, i);
}

// --- weapons ---

void UIGameplay::ResetWeaponSelected() {
    // The index and PlanetMgr's weaponSelected are cleared together; -1 here stands for
    // WeaponType::None there.
    current_index_weapon = -1;
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) planets->weaponSelected = WeaponType::None;
    auto& tweens = world()->Service<engine::TweenManager>();
    const int count = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* item = WeaponItem(i);
        ItemParts::SetActive(item, "active", false);
        if (auto* t = ItemParts::Component<engine::Text>(item, "txt_name")) t->color = colorDefault;
        if (auto* overlay = ItemParts::Component<engine::Image>(item, "img_overlay")) {
            // A reset planet lets every weapon launch at once; a running cool-down would say otherwise.
            tweens.Kill(overlay);
            // Emptied after the tween is killed, otherwise the tween would write its own value
            // back on its next step.
            overlay->fillAmount = 0;
        }
    }
    ShowWeaponHint(true);
}

void UIGameplay::OnClickWeapon(int _index) {
    // A second click on the chosen weapon changes nothing; it does not clear the choice.
    if (_index == current_index_weapon) return;
    GameDataMgr* data = Catalogue();
    const DataWeapon* weapon = data ? Entry(data->dataWeapons, _index) : nullptr;
    if (!weapon || !WeaponItem(_index)) return;
    // A weapon that cannot launch is neither chosen nor worth a video.
    if (!ControlAvailability::IsAvailable(WeaponItem(_index))) return;
    // SelectWeapon runs from the callback and not here, so a choice can wait for whatever
    // ChooseWeapon has to settle first. The fourth argument tells it whether a weapon was already
    // chosen. The cast holds only as long as the screen handed back is a UIGameplay.
    ChooseWeapon(&GameDataMgr::dataWeapons, _index, WeaponItem(_index), current_index_weapon != -1,
                 [_index](BaseUI& screen) { static_cast<UIGameplay&>(screen).SelectWeapon(_index); });
}

void UIGameplay::SelectWeapon(int _index) {
    // The old item is cleared before current_index_weapon is overwritten, since that index is the
    // one record of which item carries the mark.
    if (current_index_weapon >= 0) {
        engine::GameObject* old = WeaponItem(current_index_weapon);
        ItemParts::SetActive(old, "active", false);
        if (auto* t = ItemParts::Component<engine::Text>(old, "txt_name")) t->color = colorDefault;
    }
    current_index_weapon = _index;
    // Button 0 gives weapon type 1, the same shift as WeaponOfButton; the two have to stay in
    // step.
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) planets->weaponSelected = static_cast<WeaponType>(_index + 1);
    engine::GameObject* item = WeaponItem(_index);
    ItemParts::SetActive(item, "active", true);
    if (auto* t = ItemParts::Component<engine::Text>(item, "txt_name")) t->color = colorActive;
    ShowWeaponHint(false);
}

void UIGameplay::ShowWeaponAvailability() {
    PlanetMgr* planets = PlanetMgr::instance.Get();
    GameDataMgr* data = Catalogue();
    const int count = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* item = WeaponItem(i);
        // Decided by what the weapon needs to launch, so a weapon comes alive once its
        // templates are in the content.
        const bool available = !planets || planets->CanLaunch(WeaponOfButton(i));
        // OnClickWeapon reads this state back through IsAvailable, so it decides what can be
        // chosen as well as how the button looks. Without a PlanetMgr there is nothing to ask and
        // the weapon counts as available.
        ControlAvailability::Set(item, available);
        const DataWeapon* weapon = data ? Entry(data->dataWeapons, i) : nullptr;
        // A weapon that cannot launch shows no badge even if it is locked, as a video would gain
        // the player nothing.
        ItemParts::SetActive(item, "go_ads", available && weapon && weapon->isUnlockByAds);
    }
}

void UIGameplay::MakeWeaponHint(engine::World& world) {
    // A hint made earlier is kept, so a second call does not stack another on top.
    if (go_hint_weapon) return;
    const engine::Template* t = engine::Template::Load(kWeaponHint);
    if (!t) return;
    // It sits on the weapon bar's frame, so it follows the bar wherever the screen puts it.
    engine::Transform* frame = transform();
    // The steps up go from the list to its viewport and then to the frame, the same chain FitLists
    // walks. If either parent is missing, the hint hangs from the screen itself.
    if (trContainWeapon && trContainWeapon->transform()->parent() && trContainWeapon->transform()->parent()->parent())
        frame = trContainWeapon->transform()->parent()->parent();
    go_hint_weapon = world.Instantiate(*t, frame);
}

void UIGameplay::ShowWeaponHint(bool show) {
    if (!go_hint_weapon) return;
    auto* group = go_hint_weapon->GetComponent<engine::CanvasGroup>();
    auto& tweens = world()->Service<engine::TweenManager>();
    // The breathing tween loops without end, so it is stopped on hiding as well as before a new
    // start; otherwise two tweens could drive the same alpha.
    if (group) tweens.Kill(group);
    go_hint_weapon->SetActive(show);
    if (!show || !group) return;
    // A slow breath draws the eye without flashing at the player.
    group->alpha = 1;
    // Runs from 1 down to 0.55 in 0.9 seconds and back again, so a full breath takes 1.8 seconds.
    // SetTarget ties it to the group, which is how the Kill above finds it.
    tweens.To(&group->alpha, 0.55f, 0.9f).SetTarget(group).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
}

void UIGameplay::StartCountdownOverlayWeapon(WeaponType _weapontype) {
    // Undoes the shift of WeaponOfButton: weapon type 3 belongs to button 2.
    auto* overlay = ItemParts::Component<engine::Image>(WeaponItem(static_cast<int>(_weapontype) - 1), "img_overlay");
    if (!overlay) return;
    // The laser is a held beam with no launch interval: nothing to count down.
    if (!GameConfig::IntervalSpawnWeaponOrbivex.contains(_weapontype)) return;
    auto& tweens = world()->Service<engine::TweenManager>();
    // A launch during a cool-down starts the count over from full instead of adding a second
    // tween.
    tweens.Kill(overlay);
    overlay->fillAmount = 1;
    // The overlay empties evenly over the launch interval: with an interval of 2 seconds it is
    // half full after 1. The lookup relies on the contains check above.
    tweens.To(&overlay->fillAmount, 0.0f, GameConfig::IntervalSpawnWeaponOrbivex.at(_weapontype))
        .SetTarget(overlay)
        .SetEase(engine::Ease::Linear);
}

// --- planets ---

void UIGameplay::OnClickPlanet(int _index, bool _isShowAds) {
    GameDataMgr* data = Catalogue();
    const DataPlanet* planet = data ? Entry(data->dataPlanets, _index) : nullptr;
    // Choosing the current planet or an unknown index skips the switch and falls through to
    // closing the panel.
    if (_index != current_index_planet && planet) {
        // The lock is checked before _isShowAds is looked at, so a locked planet asks for a video
        // even when that argument is false.
        if (planet->isUnlockByAds) {
            // The reward may arrive after the screen has gone, so the callback holds a Ref and not
            // this.
            engine::Ref<UIGameplay> self(this);
            ShowRewardedOrNotice(
                [self, _index] {
                    // The catalogue is updated before the screen is checked, so the planet stays
                    // unlocked even if the screen has not survived the video.
                    if (GameDataMgr* d = Catalogue(); d && _index < static_cast<int>(d->dataPlanets.size()))
                        d->dataPlanets[static_cast<size_t>(_index)].isUnlockByAds = false;
                    UIGameplay* screen = self.Get();
                    if (!screen) return;
                    ItemParts::SetActive(screen->PlanetItem(_index), "go_ads", false);
                    screen->SwitchToPlanet(_index);
                    screen->ResetWeaponSelected();
                    screen->ShowLoading();
                },
                CanvasType::CanvasPopupGameplay);
        } else {
            SwitchToPlanet(_index);
            // Affects free planets alone: a player's click may bring an interstitial, while the
            // call from OnEnable switches quietly.
            if (_isShowAds) {
                ShowLoading();
                // Half a second leaves the loading cover time to appear first. The lambda captures
                // nothing, so it can run after the screen has gone.
                if (GameMgr* gm = Root()) gm->DelayActionUseCoroutine(0.5f, [] { UIGameplay::ShowInterstitialNow(); });
            }
            // The choice belongs to the planet just left, so the player picks a weapon again and
            // the hint returns.
            ResetWeaponSelected();
        }
    }
    // Closes at once without "Hide", and does so while a video may still be pending. The flag
    // below has to follow, or the next press would try to hide a closed panel.
    if (trContainPlanet) trContainPlanet->gameObject()->SetActive(false);
    isShowChangePlanet = false;
}

void UIGameplay::SwitchToPlanet(int _index) {
    // Uses the old index before it is replaced below; it is negative until a first planet has been
    // chosen.
    if (current_index_planet >= 0) ItemParts::SetActive(PlanetItem(current_index_planet), "active", false);
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) planets->SwitchPlanet(_index);
    current_index_planet = _index;
    ItemParts::SetActive(PlanetItem(_index), "active", true);
    GameDataMgr* data = Catalogue();
    // A planet without a catalogue entry still becomes current, but the name shown before it
    // stays.
    if (const DataPlanet* planet = data ? Entry(data->dataPlanets, _index) : nullptr; planet && txt_name_planet)
        txt_name_planet->text = planet->name;
}

// --- skies ---

void UIGameplay::OnClickBgEvent(int _index, bool _ishowAds) {
    MaterialMgr* mats = MaterialMgr::Current();
    // The list of materials decides which skies exist, not the number of buttons built.
    const bool known = mats && _index >= 0 && _index < static_cast<int>(mats->mat_nebula_skies.size());
    if (_index != current_index_bg && known) {
        if (current_index_bg >= 0) ItemParts::SetActive(BackgroundItem(current_index_bg), "active", false);
        current_index_bg = _index;
        ItemParts::SetActive(BackgroundItem(_index), "active", true);
        // The scene is given the material's path, not the material itself.
        world()->sceneSettings.skyMaterial = mats->mat_nebula_skies[static_cast<size_t>(_index)].path;
        // No loading cover is shown for a sky, so the ad is asked for at once, without the
        // half-second delay used for planets.
        if (_ishowAds) ShowInterstitialNow();
    }
    if (trContainBg) trContainBg->gameObject()->SetActive(false);
    isShowChangeBackground = false;
}

// --- reset and panels ---

void UIGameplay::OnReset() {
    ShowLoading();
    if (GameMgr* gm = Root()) gm->DelayActionUseCoroutine(0.5f, [] { UIGameplay::ShowInterstitialNow(); });
    ResetWeaponSelected();
    // Before a planet has been chosen the index is negative, so planet 0 is reset instead.
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) planets->ResetPlanet(current_index_planet < 0 ? 0 : current_index_planet);
    HidePanelChangeBackground();
    HidePanelChangePlanet();
}

void UIGameplay::TogglePanelChangePlanet() { TogglePanel(trContainPlanet, isShowChangePlanet); }
void UIGameplay::TogglePanelChangeBackground() { TogglePanel(trContainBg, isShowChangeBackground); }
void UIGameplay::HidePanelChangePlanet() { HidePanel(trContainPlanet, isShowChangePlanet); }
void UIGameplay::HidePanelChangeBackground() { HidePanel(trContainBg, isShowChangeBackground); }

// isShown refers to the member flag of the panel concerned, so one method serves both panels and
// the flag changes for the caller too.
void UIGameplay::TogglePanel(engine::Transform* panel, bool& isShown) {
    if (!panel) return;
    const bool wasShown = isShown;
    isShown = !isShown;
    engine::GameObject* obj = panel->gameObject();
    auto* animator = obj->GetComponent<engine::Animator>();
    if (wasShown) {
        // When "Hide" plays, the object is left active here so the animation can be seen. Without
        // an animator or that clip it is switched off directly.
        if (!animator || !animator->Play("Hide")) obj->SetActive(false);
    } else {
        // The panel is activated before "Show" is played, as an inactive object would not animate.
        obj->SetActive(true);
        if (animator) animator->Play("Show");
        // Fitted at once, so the panel does not appear with an old width until the next
        // LateUpdate.
        FitLists();
    }
}

void UIGameplay::HidePanel(engine::Transform* panel, bool& isShown) {
    // Cleared ahead of the early returns, so the flag reads hidden whether or not there was
    // anything to hide. Calling this on a closed panel is harmless, which is why OnReset calls it
    // for both.
    isShown = false;
    if (!panel) return;
    engine::GameObject* obj = panel->gameObject();
    // A panel already hidden stays so; its animator would only wake when shown again.
    if (!obj->activeSelf()) return;
    auto* animator = obj->GetComponent<engine::Animator>();
    if (!animator || !animator->Play("Hide")) obj->SetActive(false);
}

// --- helpers ---

void UIGameplay::ShowLoading() {
    if (!go_loading) return;
    // Off and on again, so its self-hiding timer starts over.
    go_loading->SetActive(false);
    go_loading->SetActive(true);
}

// Uses no state of the screen, so the delayed lambdas can call it without holding on to one.
void UIGameplay::ShowInterstitialNow() {
    if (AdsMgr* ads = Ads()) ads->ShowAds(M, AdsType::Interstitial, G, nullptr);
}

void UIGameplay::FitLists() {
    // The lists scroll inside a frame no wider than the screen; on a wide screen the frame
    // shrinks to its list and the bar grows a little so its labels stay readable.
    const engine::Vector2 canvas = engine::Canvas::ReferenceSize();
    // Without a canvas width the room worked out below would be negative, so the frames keep their
    // present size.
    if (canvas.x <= 0) return;
    const bool wide = canvas.x > canvas.y;
    auto fit = [&](engine::RectTransform* content, float scale) {
        // Needs the chain of list, viewport and frame; a list that lacks part of it is left alone.
        if (!content || !content->transform()->parent()) return;
        engine::Transform* viewport = content->transform()->parent();
        engine::Transform* frame = viewport->parent();
        auto* frameRect = RectOf(frame);
        auto* viewRect = RectOf(viewport);
        if (!frameRect || !viewRect) return;
        // A viewport narrower than its frame by 40 has a sizeDelta.x of -40, which gives an inset
        // of 40.
        const float inset = -viewRect->sizeDelta.x;  // the viewport stretches inside its frame
        const float want = content->sizeDelta.x + inset;
        // Divided by the scale because the frame is enlarged afterwards: a canvas of 1920 at 1.25
        // gives 1536 - 60 = 1476, which covers 1845 once scaled.
        const float room = canvas.x / scale - 60.0f;
        // A list of 800 with an inset of 40 gets a frame of 840; one of 3000 is held to the 1476
        // of room and scrolls inside it.
        frameRect->sizeDelta.x = std::min(want, room);
        frame->SetLocalScale({scale, scale, 1});
    };
    fit(trContainWeapon, wide ? 1.25f : 1.0f);
    fit(rectContentPlanet, wide ? 1.25f : 1.0f);
    fit(rectContentBackground, wide ? 1.25f : 1.0f);
}
