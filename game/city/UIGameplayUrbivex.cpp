/*
 * Builds a button for each weapon and city of the catalogue and keeps the current choice both in
 * its own indices and in GeneralVariables. GetAllComponents has to create the items before
 * SetUIEvents can wire them; OnEnable then clears the old marks and marks the current city. A
 * weapon tap passes through ChooseWeapon, which is given SelectWeapon as its follow-up. A city tap
 * changes the map at once or, for a locked city, from the rewarded video's callback. Changing city
 * and restarting both leave no weapon chosen and no cool-down showing.
 */
#include "game/city/UIGameplayUrbivex.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/city/CityEvents.h"
#include "game/city/UrbivexMgr.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/SpriteMgr.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/ControlAvailability.h"
#include "game/ui/ItemParts.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

namespace {

constexpr auto M = AdsNetwork::Mediation;
constexpr auto G = AdditionAdsType::General;

// These look everything up through the root object on each call and give null when it is absent,
// so each use is tested.
GameMgr* Root() { return GameMgr::instance.Get(); }
GameDataMgr* Catalogue() { return Root() ? Root()->gameDataMgr.get() : nullptr; }
AdsMgr* Ads() { return Root() ? Root()->adsMgr.get() : nullptr; }
PopupMgr* Popups() { return Root() ? Root()->popupMgr.get() : nullptr; }
GeneralVariables* Vars() { return Root() ? Root()->generalVariables.get() : nullptr; }

// Passes no callback, so nothing in the game flow waits for the ad to end.
void ShowInterstitialNow() {
    if (AdsMgr* ads = Ads()) ads->ShowAds(M, AdsType::Interstitial, G, nullptr);
}

}  // namespace

// --- creation ---

void UIGameplayUrbivex::Awake() {
    BaseUI::Awake();
    // Registered under the base type; code that needs the full screen has to cast it back.
    if (GameMgr* gm = Root(); gm && gm->uiMgr) gm->uiMgr->uiGameplayUrbivex = engine::Ref<BaseUI>(this);
}

void UIGameplayUrbivex::GetAllComponents() {
    BaseUI::GetAllComponents();
    bt_reset = FindButton("bt_reset");
    if (engine::GameObject* g = FindChild("ContentCity")) rectContentCity = g->GetComponent<engine::RectTransform>();
    trContainCity = FindChild("containCity");
    go_loading = FindChild("go_loading");
    if (engine::GameObject* g = FindChild("containWeapons")) trContainWeapon = g->GetComponent<engine::RectTransform>();

    GameDataMgr* data = Catalogue();
    SpriteMgr* sprites = SpriteMgr::Current();
    // Both counts are 0 without a catalogue, which is why the loops below can use data without
    // testing it.
    const int weapons = data ? static_cast<int>(data->dataWeaponsCityDestroy.size()) : 0;
    const int cities = data ? static_cast<int>(data->dataCitys.size()) : 0;
    if (trContainWeapon) {
        // The buttons fill the grid's rows (two on the template), so the row is as wide as
        // its columns; six columns fit a phone held upright.
        int rows = 1;
        if (auto* grid = trContainWeapon->GetComponent<engine::GridLayoutGroup>()) {
            spacing_item_weapon = grid->cellSize.x + grid->spacing.x;
            if (grid->constraint == engine::GridConstraint::FixedRowCount) rows = std::max(1, grid->constraintCount);
        }
        // Rounds up so that a part-filled column still gets its width: 11 weapons in 2 rows make
        // (11 + 1) / 2 = 6 columns, 1320 wide at a spacing of 220.
        const int columns = (weapons + rows - 1) / rows;
        trContainWeapon->sizeDelta.x = spacing_item_weapon * static_cast<float>(columns);
    }
    // The cities stand in a single row: 4 of them take 4 x 353 = 1412.
    if (rectContentCity) rectContentCity->sizeDelta.x = spacing_item_city * static_cast<float>(cities);

    engine::World& w = *world();
    if (const engine::Template* t = trContainWeapon ? engine::Template::Load("UI/bt_weaponUVXPrefab") : nullptr)
        for (int i = 0; i < weapons; ++i) {
            engine::GameObject* item = ItemParts::Ensure(w, trContainWeapon, i, t);
            const DataWeapon& weapon = data->dataWeaponsCityDestroy[static_cast<size_t>(i)];
            if (auto* text = ItemParts::Component<engine::Text>(item, "txt_name")) text->text = weapon.name;
            // The sprite list may be shorter than the weapon list; an item beyond its end keeps
            // the image it already has.
            if (auto* img = ItemParts::Component<engine::Image>(item, "img_weapon"); img && sprites &&
                                                                               i < static_cast<int>(sprites->spriteWeaponUVX.size()))
                img->sprite = sprites->spriteWeaponUVX[static_cast<size_t>(i)];
            // No mark is set while building; OnEnable marks the current city and SelectWeapon the
            // chosen weapon.
            ItemParts::SetActive(item, "active", false);
            ItemParts::SetActive(item, "go_ads", weapon.isUnlockByAds);
        }
    if (const engine::Template* t = rectContentCity ? engine::Template::Load("UI/bt_cityPrefab") : nullptr)
        for (int i = 0; i < cities; ++i) {
            engine::GameObject* item = ItemParts::Ensure(w, rectContentCity, i, t);
            const DataPlanet& city = data->dataCitys[static_cast<size_t>(i)];
            if (auto* text = ItemParts::Component<engine::Text>(item, "txt_name")) text->text = city.name;
            if (auto* img = ItemParts::Component<engine::Image>(item, "img_planet");
                img && sprites && i < static_cast<int>(sprites->spriteCityUIs.size()))
                img->sprite = sprites->spriteCityUIs[static_cast<size_t>(i)];
            // As with the weapons, the selection mark starts off, while the badge follows the
            // catalogue's lock flag.
            ItemParts::SetActive(item, "active", false);
            ItemParts::SetActive(item, "go_ads", city.isUnlockByAds);
        }
}

void UIGameplayUrbivex::SetUIEvents() {
    BaseUI::SetUIEvents();
    if (engine::Button* b = FindButton("bt_setting"))
        b->onClick.AddListener([] {
            if (PopupMgr* popups = Popups()) popups->ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupGeneral);
        });
    if (engine::Button* b = FindButton("bt_back"))
        b->onClick.AddListener([] {
            if (GameMgr* gm = Root(); gm && gm->sceneMgr) gm->sceneMgr->LoadSceneHome();
        });
    if (engine::Button* b = FindButton("bt_change_city")) b->onClick.AddListener([this] { ShowCityPicker(true); });
    if (engine::Button* b = FindButton("bt_hide")) b->onClick.AddListener([this] { ShowCityPicker(false); });
    // Items without a button are passed over, so an absent or incomplete item does not stop the
    // others from being wired.
    auto wire = [](engine::GameObject* item, std::function<void()> action) {
        if (auto* b = item ? item->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener(std::move(action));
    };
    // Counts the children that exist instead of the catalogue's entries, so GetAllComponents must
    // have filled the rows by now.
    const int weapons = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    // i is captured by value, so each button keeps its own index.
    for (int i = 0; i < weapons; ++i) wire(WeaponItem(i), [this, i] { OnClickWeapon(i); });
    const int cities = rectContentCity ? rectContentCity->transform()->childCount() : 0;
    // The true lets a change to a free city show an interstitial.
    for (int i = 0; i < cities; ++i) wire(CityItem(i), [this, i] { OnClickCity(i, true); });
    if (bt_reset) bt_reset->onClick.AddListener([this] { OnRestart(); });
}

void UIGameplayUrbivex::OnEnable() {
    BaseUI::OnEnable();
    if (AdsMgr* ads = Ads()) ads->ShowAds(M, AdsType::Banner, G, nullptr);
    const int weapons = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    for (int i = 0; i < weapons; ++i) ItemParts::SetActive(WeaponItem(i), "active", false);
    const int cities = rectContentCity ? rectContentCity->transform()->childCount() : 0;
    for (int i = 0; i < cities; ++i) ItemParts::SetActive(CityItem(i), "active", false);
    // The city may have been picked on another screen since this one was last shown, as
    // UIChooseCity writes currentCity too, so the mark is taken from there.
    const int current = Vars() ? Vars()->currentCity : 0;
    ItemParts::SetActive(CityItem(current), "active", true);
    current_index_city = current;
    // A weapon chosen in an earlier session of this screen does not carry over; this also empties
    // the cool-down overlays.
    ResetWeaponSelected();
    ShowCityPicker(false);
    MarkUnavailableWeapons();
    FitRows();
}

void UIGameplayUrbivex::LateUpdate() {
    // Repeated each frame so the rows follow a change of the canvas size while the screen is open.
    FitRows();
    // The banner may come up after the screen was shown; the weapon rows then move above it.
    AlignFooterWithBanner();
}

void UIGameplayUrbivex::MarkUnavailableWeapons() {
    const int weapons = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    // Button i stands for enum value i + 1; StartCountdownOverlayWeapon subtracts 1 to get back to
    // the button.
    for (int i = 0; i < weapons; ++i)
        ControlAvailability::Set(WeaponItem(i), UrbivexMgr::CanLaunch(static_cast<WeaponUrbivex>(i + 1)));
}

engine::GameObject* UIGameplayUrbivex::WeaponItem(int i) const { return ItemParts::At(trContainWeapon, i); }
engine::GameObject* UIGameplayUrbivex::CityItem(int i) const { return ItemParts::At(rectContentCity, i); }

// --- weapons ---

void UIGameplayUrbivex::ResetWeaponSelected() {
    // With -1 the next tap counts as a first choice: it differs from each button's index, and
    // OnClickWeapon tells ChooseWeapon that no weapon is held.
    current_index_weapon = -1;
    if (GeneralVariables* vars = Vars()) vars->weaponUrbivexSelected = WeaponUrbivex::None;
    auto& tweens = world()->Service<engine::TweenManager>();
    const int count = trContainWeapon ? trContainWeapon->transform()->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* item = WeaponItem(i);
        ItemParts::SetActive(item, "active", false);
        if (auto* t = ItemParts::Component<engine::Text>(item, "txt_name")) t->color = colorDefault;
        if (auto* overlay = ItemParts::Component<engine::Image>(item, "img_overlay")) {
            // After a reset every weapon is ready at once; a running cool-down would say otherwise.
            tweens.Kill(overlay);
            // Set after the kill, since a tween still running would write its own value over this
            // one.
            overlay->fillAmount = 0;
        }
    }
}

void UIGameplayUrbivex::OnClickWeapon(int _index) {
    // A tap on the chosen weapon neither deselects it nor asks anything.
    if (_index == current_index_weapon) return;
    GameDataMgr* data = Catalogue();
    engine::GameObject* item = WeaponItem(_index);
    if (!data || !item || _index < 0 || _index >= static_cast<int>(data->dataWeaponsCityDestroy.size())) return;
    // Greyed weapons stop here, before any video or question can come up.
    if (!ControlAvailability::IsAvailable(item)) return;
    // The follow-up receives the screen as an argument instead of capturing this, so it holds no
    // pointer that could go stale. Its cast is valid only while the screen handed in is a
    // UIGameplayUrbivex.
    ChooseWeapon(&GameDataMgr::dataWeaponsCityDestroy, _index, item, current_index_weapon != -1,
                 [_index](BaseUI& screen) { static_cast<UIGameplayUrbivex&>(screen).SelectWeapon(_index); });
}

void UIGameplayUrbivex::SelectWeapon(int _index) {
    // The old mark is removed while current_index_weapon still names it; after a reset the index
    // is -1 and there is nothing to unmark.
    if (current_index_weapon >= 0) {
        engine::GameObject* old = WeaponItem(current_index_weapon);
        ItemParts::SetActive(old, "active", false);
        if (auto* t = ItemParts::Component<engine::Text>(old, "txt_name")) t->color = colorDefault;
    }
    current_index_weapon = _index;
    if (GeneralVariables* vars = Vars()) vars->weaponUrbivexSelected = static_cast<WeaponUrbivex>(_index + 1);
    engine::GameObject* item = WeaponItem(_index);
    ItemParts::SetActive(item, "active", true);
    if (auto* t = ItemParts::Component<engine::Text>(item, "txt_name")) t->color = colorActive;
}

void UIGameplayUrbivex::StartCountdownOverlayWeapon(WeaponUrbivex weapon) {
    // A weapon without an entry in the interval table gets no overlay.
    const float* interval = GameConfig::IntervalSpawnWeaponUrbivex.find(weapon);
    auto* overlay = ItemParts::Component<engine::Image>(WeaponItem(static_cast<int>(weapon) - 1), "img_overlay");
    if (!overlay || !interval) return;
    auto& tweens = world()->Service<engine::TweenManager>();
    // Ends an earlier cool-down of the same weapon, so two tweens never write fillAmount at once.
    tweens.Kill(overlay);
    overlay->fillAmount = 1;
    // Drains evenly: with an interval of 2 the overlay is half full after 1 second. The image is
    // the tween's target, which is how ResetWeaponSelected finds it to stop it.
    tweens.To(&overlay->fillAmount, 0.0f, *interval).SetTarget(overlay).SetEase(engine::Ease::Linear);
}

// --- cities ---

void UIGameplayUrbivex::OnClickCity(int _index, bool _isShowAds) {
    GameDataMgr* data = Catalogue();
    const bool known = data && _index >= 0 && _index < static_cast<int>(data->dataCitys.size());
    // The current city and an unknown index change nothing; the tap then only closes the picker.
    if (_index != current_index_city && known) {
        // For a locked city the marks, indices and map stay as they are until the callback runs,
        // so a video that never pays out leaves the old city in play.
        if (data->dataCitys[static_cast<size_t>(_index)].isUnlockByAds) {
            // The screen may be gone when the video ends, so the callback holds a reference and
            // tests it.
            engine::Ref<UIGameplayUrbivex> self(this);
            ShowRewardedOrNotice(
                [self, _index] {
                    // Comes before the test of the screen, so the unlock counts even when the
                    // screen no longer exists.
                    if (GameDataMgr* d = Catalogue(); d && _index < static_cast<int>(d->dataCitys.size()))
                        d->dataCitys[static_cast<size_t>(_index)].isUnlockByAds = false;
                    UIGameplayUrbivex* screen = self.Get();
                    if (!screen) return;
                    ItemParts::SetActive(screen->CityItem(_index), "go_ads", false);
                    // Uses the index as it is now, not as it was at the tap, so the right mark is
                    // cleared if the city changed in between.
                    ItemParts::SetActive(screen->CityItem(screen->current_index_city), "active", false);
                    if (GeneralVariables* vars = Vars()) vars->currentCity = _index;
                    screen->current_index_city = _index;
                    ItemParts::SetActive(screen->CityItem(_index), "active", true);
                    if (UrbivexMgr* city = UrbivexMgr::instance.Get()) city->InitMap(_index);
                    screen->ResetWeaponSelected();
                    screen->ShowLoading();
                },
                CanvasType::CanvasPopupGameplay);
        } else {
            if (current_index_city >= 0) ItemParts::SetActive(CityItem(current_index_city), "active", false);
            current_index_city = _index;
            // Written before InitMap, so code that reads currentCity while the map is set up finds
            // the new city.
            if (GeneralVariables* vars = Vars()) vars->currentCity = _index;
            ItemParts::SetActive(CityItem(_index), "active", true);
            if (_isShowAds) {
                ShowLoading();
                // The delay runs through GameMgr and captures nothing of this screen, so it does
                // not depend on the screen still being there. The rewarded branch has no
                // interstitial, as the player has just watched a video.
                if (GameMgr* gm = Root()) gm->DelayActionUseCoroutine(0.5f, [] { ShowInterstitialNow(); });
            }
            if (UrbivexMgr* city = UrbivexMgr::instance.Get()) city->InitMap(_index);
            ResetWeaponSelected();
        }
    }
    // Reached on each path, including right after a video was asked for, so the picker does not
    // wait for the outcome.
    ShowCityPicker(false);
}

// --- restart and panels ---

void UIGameplayUrbivex::OnRestart() {
    world()->sceneSettings.ambientColor = GameConfig::ColorDefaultEnvironment;
    if (GameMgr* gm = Root()) gm->DelayActionUseCoroutine(0.5f, [] { ShowInterstitialNow(); });
    // Deselects before the reset is raised, so whoever handles it finds WeaponUrbivex::None.
    ResetWeaponSelected();
    RaiseCityReset();
}

void UIGameplayUrbivex::ShowCityPicker(bool shown) {
    if (trContainCity) trContainCity->SetActive(shown);
    // Fits the city list in the same call that shows it, without waiting for LateUpdate.
    if (shown) FitRows();
}

void UIGameplayUrbivex::ShowLoading() {
    if (!go_loading) return;
    // Off and on again, so its self-hiding timer starts over.
    go_loading->SetActive(false);
    go_loading->SetActive(true);
}

void UIGameplayUrbivex::FitRows() {
    // Each row scrolls inside a frame (content -> viewport -> frame) no wider than the screen.
    const engine::Vector2 canvas = engine::Canvas::ReferenceSize();
    // A canvas without a width would give the frames a negative one, 0 - 60.
    if (canvas.x <= 0) return;
    for (engine::RectTransform* content : {trContainWeapon, rectContentCity}) {
        // A row without both parents, or whose parents lack a RectTransform, is left as it is and
        // the other row is still fitted.
        engine::Transform* viewport = content ? content->transform()->parent() : nullptr;
        engine::Transform* frame = viewport ? viewport->parent() : nullptr;
        if (!frame) continue;
        auto* frameRect = frame->gameObject()->GetComponent<engine::RectTransform>();
        auto* viewRect = viewport->gameObject()->GetComponent<engine::RectTransform>();
        if (!frameRect || !viewRect) continue;
        // On a wide screen the rows grow a little so their labels stay readable.
        const float scale = canvas.x > canvas.y ? 1.25f : 1.0f;
        // The limit is divided by scale because the frame is enlarged afterwards. On a canvas 1920
        // wide and 1080 high it is 1920 / 1.25 - 60 = 1476, which shows as 1845 and still fits.
        // Upright at 1080 wide it is 1020, so a longer row scrolls. A row shorter than the limit
        // gets a frame just as wide as it needs.
        frameRect->sizeDelta.x = std::min(content->sizeDelta.x - viewRect->sizeDelta.x, canvas.x / scale - 60.0f);
        frame->SetLocalScale({scale, scale, 1});
    }
}
