// The planet select screen, shown on CanvasGameplay when the planet scene opens: the name of
// the planet in the middle of the carousel, a video badge ("go_ads") on planets that need a
// rewarded video, two arrows that slide the carousel ("bt_next", "bt_prev"), the play
// button "bt_play" and "bt_home". The carousel motion is PlanetMgr's; it tells the screen
// which way the index moved:
//
//   if (auto* screen = dynamic_cast<UIChoosePlanet*>(uiMgr->uiChoosePlanet.Get()))
//       forward ? screen->OnNextPlanetEvent() : screen->OnPrevPlanetEvent();
//
// Playing a locked planet asks for a rewarded video first; once one has been watched the
// planet stays unlocked for the rest of the run. The "Hide" animation ends in EnterGame,
// which opens the gameplay screen.
#pragma once

#include "game/ui/BaseUI.h"

namespace engine {
class Text;
}

class UIChoosePlanet : public BaseUI {
public:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void GetAllComponents() override;

    // The index moves down (what "bt_next" and a swipe to the right do) or up, wrapping.
    void OnPrevPlanetEvent();
    void OnNextPlanetEvent();
    // The end of "Hide": the gameplay state on the chosen planet.
    void EnterGame();
    // What "bt_play" does: play a free planet, or ask for a video for a locked one.
    void OnPlay();

    engine::Text* txt_name_planet = nullptr;
    engine::GameObject* go_icon_ads = nullptr;
    int current_index_planet = 0;
    engine::Animator* m_animator = nullptr;

private:
    void ShowPlanet(int index);
    void Slide(bool forward);
    // Between a press of "bt_play" and the end of "Hide" the screen takes no second play.
    bool isLeaving_ = false;
};
