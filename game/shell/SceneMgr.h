// Switches between the home scene and the two play modes. A switch is one call that, in
// the same frame, rearranges the persistent canvases and screens, shows the loading overlay
// and fills its bar; the scene loads when the bar is full. The mode's controller calls
// callbackLoadSceneDone once it exists in the new scene, which shows the mode's first
// screen and hides the overlay. Owned by GameMgr as sceneMgr.
//
//   GameMgr::instance->sceneMgr->LoadSceneAstrivex();          // the home screen's planet button
//   if (auto& done = GameMgr::instance->sceneMgr->callbackLoadSceneDone) done();   // PlanetMgr
#pragma once

#include <functional>

class GameMgr;

class SceneMgr {
public:
    explicit SceneMgr(GameMgr* gameMgr);

    // Back home: time scale 1, home canvases and screen, gameplay screens hidden, banner
    // hidden, then "Home" loads at the end of the frame. The overlay is left as it is.
    void LoadSceneHome();
    // Planet mode: the bar fills in 0.3 s, then "Astrivex" loads behind the overlay.
    void LoadSceneAstrivex();
    // City mode: the bar fills in 0.5 s, then "CityDestroy" loads behind the overlay.
    void LoadSceneCityDestroy();

    GameMgr* gameMgr = nullptr;
    // The arrival action of the last mode switch; it stays set after it ran.
    std::function<void()> callbackLoadSceneDone;
};
