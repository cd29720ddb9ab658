// The root of the game: an engine component on the object "GameMgr" of the first scene. When
// the engine starts it, it publishes itself as GameMgr::instance, survives every scene load,
// creates every manager of the shell, the online services and the screens in a fixed order,
// sets the render resolution, starts the ads once a network is reachable and hands over to
// the home screen behind the loading overlay. Managers take the GameMgr in their
// constructor and reach each other through it:
//
//   GameMgr::instance->prefsMgr->SoundOn(false);
//   GameMgr::instance->DelayAction(1.5f, [] { ... });              // real time, even paused
//   auto h = GameMgr::instance->DelayActionUseCoroutine(2, [] { ... });   // game time
//
// A root that already holds managers when it starts (tests assemble a bare root with the
// few they need) skips the start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class GeneralVariables;
class AdsMgr;
class AudioMgr;
class PopupMgr;
class PrefsMgr;
class SceneMgr;
class GameEvents;
class XMLMgr;
class TutorialMgr;
class GameDataMgr;
class UIMgr;
class PrefabsMgr;
class NotificationMgr;
class ServerMgr;
class RemoteConfigMgr;
class SpriteMgr;
class MaterialMgr;

class GameMgr : public engine::Component {
public:
    GameMgr();
    GameMgr(const GameMgr& other);
    ~GameMgr() override;

    // A handle, so code running after the root is gone sees null rather than freed memory.
    static inline engine::Ref<GameMgr> instance;

    std::unique_ptr<GeneralVariables> generalVariables;
    std::unique_ptr<AdsMgr> adsMgr;
    std::unique_ptr<AudioMgr> audioMgr;
    std::unique_ptr<PopupMgr> popupMgr;
    std::unique_ptr<PrefsMgr> prefsMgr;
    std::unique_ptr<SceneMgr> sceneMgr;
    std::unique_ptr<GameEvents> gameEvents;
    std::unique_ptr<XMLMgr> xmlMgr;
    std::unique_ptr<TutorialMgr> tutorialMgr;
    std::unique_ptr<GameDataMgr> gameDataMgr;
    std::unique_ptr<UIMgr> uiMgr;
    std::unique_ptr<PrefabsMgr> prefabMgr;
    NotificationMgr* notificationMgr = nullptr;  // never created
    std::unique_ptr<ServerMgr> serverMgr;
    std::unique_ptr<RemoteConfigMgr> remoteConfigMgr;
    // On the instances of "Manager/SpriteMgrPrefab" and "Manager/MaterialPrefab", children of
    // this object, so they live exactly as long as it does. Null when a template is missing.
    SpriteMgr* spriteMgr = nullptr;
    MaterialMgr* materialMgr = nullptr;
    // The orthographic camera tagged "MainCamera" of the first scene, found at start-up
    // unless set before.
    engine::Ref<engine::Camera> mainCamera;

    // Outstanding asynchronous loads; writing 0 runs the start-up completion (home screen).
    int ReportLoadAsyncDone() const { return _totalLoadAsync; }
    void ReportLoadAsyncDone(int value);

    // Target 60 fps and a render resolution at most 999 pixels wide, keeping the aspect
    // ratio (halves round to even). The window stays a window unless full screen was asked for.
    void Setresolution(float percentDefResolution);
    // The visible world size of mainCamera: height = 2 x orthographic size, width by aspect.
    void SetGameConfig();

    // Calls callback once after timedelay seconds of real time, whatever the time scale.
    void DelayAction(float timedelay, std::function<void()> callback);
    // Calls callback after timedelay seconds of game time, from a routine on this object.
    engine::RoutineHandle DelayActionUseCoroutine(float timedelay, std::function<void()> callback);

    // Fills the overlay's "img_progress" from 0 to 1 over timefake seconds, then hides it.
    void StartFakeloafing(float timefake);
    // The same, then sets the overlay's visibility to isKeepLoading and loads _sceneName.
    void StartFakeloafing(float timefake, std::string _sceneName, bool isKeepLoading);

    // The loading overlay (popupMgr's ObjectLoading), or null.
    engine::GameObject* LoadingOverlay() const;

    void Start() override;

private:
    void StartUp();
    void OnStartUpDone();
    // The component T of a new child made from the template at path, or null.
    template <class T>
    T* CreateManagerInstance(const char* path);
    void FillLoadingBar(float timefake, std::function<void()> onFull);
    engine::Routine ieInitAds();
    static engine::Routine ieDelayAction(float timedelay, std::function<void()> callback);

    int _totalLoadAsync = 0;
};
