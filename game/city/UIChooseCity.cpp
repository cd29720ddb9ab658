/*
 * Steps through the catalogue's cities with three pictures that are moved and rescaled, while
 * current_index_city decides what they show. A tap on next or previous changes the index and snaps
 * the pictures to rest in one call. A swipe is polled frame by frame in ieSwipe: the pictures
 * follow the pointer, then either tween back or are carried on by SlideCity, which ends in the
 * same handlers as the buttons. Each step stores the index in GeneralVariables::currentCity, and
 * OnEnable reads it from there when the screen is shown again.
 */
#include "game/city/UIChooseCity.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/SpriteMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Looked up anew on each call and possibly null, so the helpers below pass on null or 0 and their
// callers test for it.
GameMgr* Root() { return GameMgr::instance.Get(); }
GameDataMgr* Catalogue() { return Root() ? Root()->gameDataMgr.get() : nullptr; }
int CityCount() { return Catalogue() ? Catalogue()->maxCity : 0; }

engine::RectTransform* RectNamed(engine::GameObject* g) { return g ? g->GetComponent<engine::RectTransform>() : nullptr; }

// Shared by the resting, dragging and tweening code; a missing picture is skipped here.
void Place(engine::RectTransform* rect, const Vector2& pos, const Vector3& scale) {
    if (!rect) return;
    rect->anchoredPosition = pos;
    rect->transform()->SetLocalScale(scale);
}

void EnterCity() {
    if (GameMgr* gm = Root(); gm && gm->sceneMgr) gm->sceneMgr->LoadSceneCityDestroy();
}

}  // namespace

void UIChooseCity::Awake() {
    BaseUI::Awake();
    if (GameMgr* gm = Root(); gm && gm->uiMgr) gm->uiMgr->uiChooseCity = engine::Ref<BaseUI>(this);
}

// Parts are found by child name. One that is absent stays null, and the code that uses it tests
// for that.
void UIChooseCity::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetComponent<engine::Animator>();
    if (engine::GameObject* g = FindChild("txt_name_city")) txt_name_city = g->GetComponent<engine::Text>();
    go_icon_ads = FindChild("go_ads");
    city_left = RectNamed(FindChild("img_city_left"));
    city_right = RectNamed(FindChild("img_city_right"));
    city_center = RectNamed(FindChild("img_city_center"));
    if (engine::Button* b = FindButton("bt_next")) b->onClick.AddListener([this] { OnNextCityEvent(); });
    if (engine::Button* b = FindButton("bt_prev")) b->onClick.AddListener([this] { OnPrevCityEvent(); });
    if (engine::Button* b = FindButton("bt_play")) b->onClick.AddListener([this] { OnPlay(); });
    if (engine::Button* b = FindButton("bt_home")) b->onClick.AddListener([this] { OnHome(); });
}

void UIChooseCity::OnEnable() {
    BaseUI::OnEnable();
    if (m_animator) m_animator->Play("Show", -1, 0);
    GameMgr* gm = Root();
    current_index_city = gm && gm->generalVariables ? gm->generalVariables->currentCity : 0;
    // A slide cut short by hiding the screen could leave isSlidingCity true, and ieSwipe would
    // then ignore each new press.
    isSlidingCity = false;
    isStartSlide = false;
    // Has to come before PutPicturesAtRest, which reads the resting positions worked out here.
    KeepNeighboursOffScreen();
    ShowCity(current_index_city);
    PutPicturesAtRest();
    StartRoutine(ieSwipe());
}

void UIChooseCity::OnDisable() {
    BaseUI::OnDisable();
    // ieSwipe loops without end, so it is stopped here; OnEnable starts a fresh one, which keeps
    // it to one swipe routine at a time.
    StopAllRoutines();
}

void UIChooseCity::KeepNeighboursOffScreen() {
    // On a wide screen the resting neighbours move out past its edges.
    const float half = engine::Canvas::ReferenceSize().x * 0.5f;
    const float pictureHalf = city_left ? city_left->sizeDelta.x * 0.5f * scalePlanetLeftRight.x : 0.0f;
    // The neighbour's inner edge stays 40 units beyond the screen edge. For a picture 900 wide at
    // scale 0.5, a canvas 2400 wide gives 1200 + 225 + 40 = 1465; one 1080 wide gives 805, so the
    // 1375 minimum applies.
    const float x = std::max(kNeighbourDistance, half + pictureHalf + 40.0f);
    pos_city_left.x = -x;
    pos_city_right.x = x;
}

void UIChooseCity::SetPicture(engine::RectTransform* rect, int index) {
    SpriteMgr* sprites = SpriteMgr::Current();
    auto* img = rect ? rect->GetComponent<engine::Image>() : nullptr;
    // An index without a sprite leaves the picture as it was.
    if (!img || !sprites || index < 0 || index >= static_cast<int>(sprites->spriteCityUIs.size())) return;
    img->sprite = sprites->spriteCityUIs[static_cast<size_t>(index)];
}

void UIChooseCity::ShowCity(int index) {
    GameDataMgr* data = Catalogue();
    if (!data || index < 0 || index >= static_cast<int>(data->dataCitys.size())) {
        // Without a catalogue entry the badge is hidden, while the name and pictures keep their
        // last content.
        if (go_icon_ads) go_icon_ads->SetActive(false);
        return;
    }
    const auto& city = data->dataCitys[static_cast<size_t>(index)];
    if (txt_name_city) txt_name_city->text = city.name;
    if (go_icon_ads) go_icon_ads->SetActive(city.isUnlockByAds);
    SetPicture(city_center, index);
    // The neighbours too, so a wide screen that shows them never shows them blank.
    const int count = CityCount();
    // The ends wrap around: with 4 cities, index 0 has 3 on its left and 1 on its right.
    SetPicture(city_left, index - 1 < 0 ? count - 1 : index - 1);
    SetPicture(city_right, index + 1 >= count ? 0 : index + 1);
}

void UIChooseCity::PutPicturesAtRest() {
    // Running tweens are killed before placing, or they would move the pictures away from rest
    // again on the next frame. They are found by the rect that MoveRect sets as their target.
    auto& tweens = world()->Service<engine::TweenManager>();
    for (engine::RectTransform* r : {city_left, city_center, city_right})
        if (r) tweens.Kill(r);
    Place(city_center, pos_city_center, scalePlanetCenter);
    Place(city_left, pos_city_left, scalePlanetLeftRight);
    Place(city_right, pos_city_right, scalePlanetLeftRight);
}

void UIChooseCity::OnNextCityEvent() {
    const int count = CityCount();
    if (count <= 0) return;
    current_index_city = current_index_city + 1 >= count ? 0 : current_index_city + 1;
    // After a slide the incoming neighbour already stands in the middle. Giving the centre picture
    // that city's sprite and snapping all three to rest within one call hides the exchange.
    ShowCity(current_index_city);
    PutPicturesAtRest();
    if (GameMgr* gm = Root(); gm && gm->generalVariables) gm->generalVariables->currentCity = current_index_city;
}

void UIChooseCity::OnPrevCityEvent() {
    const int count = CityCount();
    if (count <= 0) return;
    // Wraps downwards: with 4 cities, 0 leads to 3.
    current_index_city = current_index_city - 1 < 0 ? count - 1 : current_index_city - 1;
    ShowCity(current_index_city);
    PutPicturesAtRest();
    if (GameMgr* gm = Root(); gm && gm->generalVariables) gm->generalVariables->currentCity = current_index_city;
}

// delta is the signed share of a whole slide. At 0.5, with neighbours at 1375, the centre picture
// is at x 687.5 and the left one at -687.5, both at scale 0.75. A negative delta brings in the
// right picture instead, and beyond 1 either way the pictures stop at the slide's end.
void UIChooseCity::FollowDrag(float delta) {
    auto lerp2 = [](const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; };
    auto lerp3 = [](const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; };
    if (delta > 0) {
        const float t = std::clamp(delta, 0.0f, 1.0f);
        Place(city_center, lerp2(pos_city_center, pos_city_right, t), lerp3(scalePlanetCenter, scalePlanetLeftRight, t));
        Place(city_left, lerp2(pos_city_left, pos_city_center, t), lerp3(scalePlanetLeftRight, scalePlanetCenter, t));
    } else {
        const float t = std::clamp(-delta, 0.0f, 1.0f);
        Place(city_center, lerp2(pos_city_center, pos_city_left, t), lerp3(scalePlanetCenter, scalePlanetLeftRight, t));
        Place(city_right, lerp2(pos_city_right, pos_city_center, t), lerp3(scalePlanetLeftRight, scalePlanetCenter, t));
    }
}

// Moves and scales rect from where it is to (pos, scale) over duration, linearly.
static engine::Tween MoveRect(engine::TweenManager& tweens, engine::RectTransform* rect, Vector2 pos, Vector3 scale,
                              float duration) {
    // The start is read from the picture itself, so the tween carries on from wherever the drag
    // left it.
    const Vector2 fromPos = rect->anchoredPosition;
    const Vector3 fromScale = rect->transform()->localScale();
    // The tween may outlast the picture, so its callback goes through a reference and does nothing
    // once that is empty.
    engine::Ref<engine::RectTransform> ref(rect);
    return tweens
        .Value(0.0f, 1.0f, duration,
               [ref, fromPos, fromScale, pos, scale](float t) {
                   if (engine::RectTransform* r = ref.Get()) Place(r, fromPos + (pos - fromPos) * t, fromScale + (scale - fromScale) * t);
               })
        .SetTarget(rect)
        .SetEase(engine::Ease::Linear);
}

// isSlidingCity stays false here, so a new press may interrupt the return; PutPicturesAtRest then
// kills these tweens. The chosen city does not change.
void UIChooseCity::TweenBackToRest() {
    auto& tweens = world()->Service<engine::TweenManager>();
    if (city_center) MoveRect(tweens, city_center, pos_city_center, scalePlanetCenter, timeback);
    if (city_left) MoveRect(tweens, city_left, pos_city_left, scalePlanetLeftRight, timeback);
    if (city_right) MoveRect(tweens, city_right, pos_city_right, scalePlanetLeftRight, timeback);
}

void UIChooseCity::SlideCity(bool isSlideForward, bool) {
    // Blocks new presses until arrive has run, so a second swipe cannot start halfway through this
    // one.
    isSlidingCity = true;
    auto& tweens = world()->Service<engine::TweenManager>();
    for (engine::RectTransform* r : {city_left, city_center, city_right})
        if (r) tweens.Kill(r);
    if (city_center)
        MoveRect(tweens, city_center, isSlideForward ? pos_city_right : pos_city_left, scalePlanetLeftRight, kSlideTime);
    // Forward means the pictures move right, so the left neighbour comes in and the step is to the
    // previous city.
    engine::RectTransform* incoming = isSlideForward ? city_left : city_right;
    engine::Ref<UIChooseCity> self(this);
    auto arrive = [self, isSlideForward] {
        UIChooseCity* screen = self.Get();
        if (!screen) return;
        isSlideForward ? screen->OnPrevCityEvent() : screen->OnNextCityEvent();
        screen->isSlidingCity = false;
    };
    // Arrival hangs on the incoming picture's tween. Without that picture arrive runs at once, or
    // the step would be lost and isSlidingCity would stay true.
    if (incoming)
        MoveRect(tweens, incoming, pos_city_center, scalePlanetCenter, kSlideTime).OnComplete(arrive);
    else
        arrive();
}

engine::Routine UIChooseCity::ieSwipe() {
    for (;;) {
        const engine::Input& input = world()->input;
        if (input.pointerDown && !isSlidingCity) {
            mousePosDown = input.pointerPosition;
            isStartSlide = true;
            deltaX = 0;
            const int count = CityCount();
            if (count > 0) {
                // Both neighbours get their sprites before the drag starts, since its direction is
                // not known yet.
                SetPicture(city_left, current_index_city - 1 < 0 ? count - 1 : current_index_city - 1);
                SetPicture(city_right, current_index_city + 1 >= count ? 0 : current_index_city + 1);
            }
            PutPicturesAtRest();
        }
        if (isStartSlide && input.pointerHeld) {
            // A drag of 300 pixels gives 0.2, below the threshold of 0.23, and goes back; 375
            // pixels give 0.25 and change the city.
            deltaX = (input.pointerPosition.x - mousePosDown.x) / kSwipeWidth;
            FollowDrag(deltaX);
        }
        // A release counts only after an accepted press, so letting go of a press made during a
        // slide does nothing.
        if (input.pointerUp && isStartSlide) {
            if (std::abs(deltaX) < kSlideThreshold)
                TweenBackToRest();
            else
                SlideCity(deltaX > 0, true);
            isStartSlide = false;
        }
        co_await engine::NextFrame{};
    }
}

void UIChooseCity::OnPlay() {
    GameDataMgr* data = Catalogue();
    // Copied because the video's callback runs later, when current_index_city may have moved on.
    const int index = current_index_city;
    const bool known = data && index >= 0 && index < static_cast<int>(data->dataCitys.size());
    // A city that is free or not in the catalogue is entered without a video.
    if (!known || !data->dataCitys[static_cast<size_t>(index)].isUnlockByAds) return EnterCity();
    AdsMgr* ads = Root() ? Root()->adsMgr.get() : nullptr;
    if (ads && ads->CheckAdsLoaded(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General)) {
        engine::Ref<UIChooseCity> self(this);
        ads->ShowAds(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General, [self, index] {
            // The catalogue is looked up and the bound tested again at callback time. The unlock
            // and EnterCity do not depend on this screen; only the badge does.
            if (GameDataMgr* d = Catalogue(); d && index < static_cast<int>(d->dataCitys.size()))
                d->dataCitys[static_cast<size_t>(index)].isUnlockByAds = false;
            if (UIChooseCity* screen = self.Get(); screen && screen->go_icon_ads) screen->go_icon_ads->SetActive(false);
            EnterCity();
        });
    } else if (PopupMgr* popups = Root() ? Root()->popupMgr.get() : nullptr) {
        popups->ShowPopup(PopupName::PopupVideoNotAvailable, CanvasType::CanvasPopupGameplay);
    }
}

void UIChooseCity::OnHome() {
    if (PopupMgr* popups = Root() ? Root()->popupMgr.get() : nullptr) popups->ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    // Comes last, so nothing here touches the screen after it has been despawned.
    DespawnSelf();
}
