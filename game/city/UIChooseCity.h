// The city select screen, shown on CanvasMainHome from the home screen's "bt_city_destroy".
// One city picture large in the middle ("img_city_center") with its name and, for a city
// that needs a rewarded video, the video badge ("go_ads"); its neighbours wait off-screen
// ("img_city_left", "img_city_right"). "bt_next" / "bt_prev" step through the cities, a
// swipe drags the pictures with the finger (right shows the previous city, left the next),
// "bt_play" enters the city mode on the city shown, "bt_home" goes back home.
//
//   screen->OnNextCityEvent();   // city 3 of 4 -> city 0
//
// The chosen index goes to GeneralVariables::currentCity, from which the city scene loads
// its map. A city unlocked by a watched video stays unlocked for the rest of the run.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/ui/BaseUI.h"

namespace engine {
class Text;
}

class UIChooseCity : public BaseUI {
public:
    engine::Text* txt_name_city = nullptr;
    engine::GameObject* go_icon_ads = nullptr;
    int current_index_city = 0;
    engine::Animator* m_animator = nullptr;
    engine::Vector2 pos_city_center{0, 0};
    engine::Vector2 pos_city_left{-1375, 0};
    engine::Vector2 pos_city_right{1375, 0};
    engine::RectTransform* city_left = nullptr;
    engine::RectTransform* city_right = nullptr;
    engine::RectTransform* city_center = nullptr;
    engine::Vector3 scalePlanetLeftRight{0.5f, 0.5f, 1};
    engine::Vector3 scalePlanetCenter{1, 1, 1};
    bool isSlidingCity = false;

    // The swipe routine's state.
    engine::Vector2 mousePosDown{0, 0};
    bool isStartSlide = false;
    float deltaX = 0;
    float timeback = 0.25f;

    static constexpr float kSwipeWidth = 1500;  // screen pixels for a whole slide
    static constexpr float kSlideThreshold = 0.23f;
    static constexpr float kSlideTime = 0.2f;
    static constexpr float kNeighbourDistance = 1375;  // resting distance of a neighbour on a phone

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void GetAllComponents() override;

    void OnNextCityEvent();
    void OnPrevCityEvent();
    void SlideCity(bool isSlideForward, bool iskeepCurrentPos);
    // What "bt_play" does: play a free city, or ask for a video for a locked one.
    void OnPlay();
    void OnHome();

private:
    void ShowCity(int index);
    void PutPicturesAtRest();
    void KeepNeighboursOffScreen();
    void SetPicture(engine::RectTransform* rect, int index);
    // The pictures at the drag's place: t of the way from rest towards a finished slide.
    void FollowDrag(float delta);
    void TweenBackToRest();
    engine::Routine ieSwipe();
};
