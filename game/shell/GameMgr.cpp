/*
 * Builds the shell's managers, then drives the first steps of the game: sizing the render target,
 * measuring the visible world, loading the home scene and running the loading bar. Start calls
 * StartUp, which ends by reporting zero pending loads, and that report runs OnStartUpDone in the
 * same call. Ads wait in a routine of their own, so a missing network does not hold this up. The
 * delay and loading helpers serve other code later on.
 */
#include "game/shell/GameMgr.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/services/ServerMgr.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/MaterialMgr.h"
#include "game/shell/Mylog.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/SpriteMgr.h"
#include "game/shell/TransformUltil.h"
#include "game/shell/TutorialMgr.h"
#include "game/shell/XMLMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

namespace {

// Nearest whole pixel, a half going to the even neighbour (2164.5 -> 2164).
int RoundHalfEven(double v) {
    // Splits v into its floor and the rest: 561.9375 has a rest above 0.5 and gives 562, while
    // 2165.5 is a tie on an odd floor and goes up to 2166.
    const double down = std::floor(v);
    const double diff = v - down;
    if (diff > 0.5) return static_cast<int>(down) + 1;
    if (diff < 0.5) return static_cast<int>(down);
    return static_cast<int>(std::fmod(down, 2.0) == 0 ? down : down + 1);
}

}  // namespace

GameMgr::GameMgr() = default;

// A copy of the root (a template clone) starts without managers: they are created at start-up.
GameMgr::GameMgr(const GameMgr& other) : engine::Component(other) {}

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete manager types, which the header only forward-declares.
GameMgr::~GameMgr() = default;

void GameMgr::Start() {
    const bool assembled = generalVariables || adsMgr || audioMgr || popupMgr || prefsMgr || sceneMgr ||
                           gameEvents || tutorialMgr || gameDataMgr || uiMgr || prefabMgr || serverMgr ||
                           remoteConfigMgr;
    if (!assembled) StartUp();
}

void GameMgr::StartUp() {
    // Published before any manager exists, so a constructor that goes through the instance finds
    // the root. Managers created further down are still null at that point.
    instance = this;
    world()->DontDestroyOnLoad(gameObject());
    generalVariables = std::make_unique<GeneralVariables>(this);
    popupMgr = std::make_unique<PopupMgr>(this);
    audioMgr = std::make_unique<AudioMgr>(this);
    prefabMgr = std::make_unique<PrefabsMgr>(this);
    prefsMgr = std::make_unique<PrefsMgr>(this);
    // The mixer's file holds the levels of a fresh install; a player who switched a channel
    // off must not hear it at the next start, so the stored switches decide from here on.
    audioMgr->SoundOn(prefsMgr->SoundOn());
    audioMgr->MusicOn(prefsMgr->MusicOn());
    sceneMgr = std::make_unique<SceneMgr>(this);
    gameEvents = std::make_unique<GameEvents>(this);
    xmlMgr = std::make_unique<XMLMgr>(this);
    // The adapter reads the record in force at each decision; until it exists, the defaults.
    adsMgr = std::make_unique<AdsMgr>(this, [this]() -> const ModelConfigGameServer* {
        return remoteConfigMgr ? &remoteConfigMgr->GetConfigPlatform() : nullptr;
    });
    tutorialMgr = std::make_unique<TutorialMgr>(this);
    gameDataMgr = std::make_unique<GameDataMgr>(this);
    uiMgr = std::make_unique<UIMgr>(this);
    serverMgr = std::make_unique<ServerMgr>(this);
    // Takes a raw pointer to serverMgr, so that one must be created first. It is also declared
    // earlier in the class, so it is destroyed after its user.
    remoteConfigMgr = std::make_unique<RemoteConfigMgr>(this, serverMgr.get());
    spriteMgr = CreateManagerInstance<SpriteMgr>("Manager/SpriteMgrPrefab");
    materialMgr = CreateManagerInstance<MaterialMgr>("Manager/MaterialPrefab");
    remoteConfigMgr->LoadDefaultConfig();
    Setresolution(1.0f);
    StartRoutine(ieInitAds());
    _totalLoadAsync = 0;
    // Must stay last: it runs OnStartUpDone at once, which uses the managers and the loading
    // overlay.
    ReportLoadAsyncDone(0);
}

template <class T>
T* GameMgr::CreateManagerInstance(const char* path) {
    const engine::Template* tmpl = engine::Template::Load(path);
    if (!tmpl) return nullptr;  // a content error, logged by the loader
    T* component = world()->Instantiate(*tmpl, transform())->template GetComponent<T>();
    // The new child object stays in place even when the component is missing; the caller just gets
    // null.
    if (!component) engine::Log::Warn("'{}' has no manager component", path);
    return component;
}

// Checks for a network once per frame and ends after the first success.
engine::Routine GameMgr::ieInitAds() {
    while (!engine::Reachability::IsReachable()) co_await engine::NextFrame{};
    if (adsMgr) adsMgr->InitAds(AdsNetwork::Mediation);
}

void GameMgr::ReportLoadAsyncDone(int value) {
    _totalLoadAsync = value;
    if (value == 0) OnStartUpDone();
}

void GameMgr::OnStartUpDone() {
    SetGameConfig();
    if (prefsMgr && prefsMgr->IsFirstPlay()) prefsMgr->IsFirstPlay(true);
    if (sceneMgr) sceneMgr->LoadSceneHome();
    StartFakeloafing(1.0f);
}

void GameMgr::SetGameConfig() {
    // A camera assigned beforehand is kept.
    if (!mainCamera) mainCamera = engine::Camera::main();
    engine::Camera* cam = mainCamera.Get();
    if (!cam || !generalVariables) {
        // The sizes in generalVariables keep their previous values on this path.
        Mylog::Log("no main camera: the visible world size is unknown");
        return;
    }
    // With orthographicSize 5 on a 1920 x 1080 screen, the height is 10 and the width 10 * 1920 /
    // 1080, about 17.8.
    generalVariables->screenHeight = 2.0f * cam->orthographicSize;
    generalVariables->screenWidth = generalVariables->screenHeight * static_cast<float>(engine::Screen::width()) /
                                    static_cast<float>(engine::Screen::height());
}

void GameMgr::Setresolution(float percentDefResolution) {
    if (engine::World* w = world()) w->time.targetFrameRate = 60;
    Mylog::Log(fmt::format("screen dpi {}", engine::Screen::dpi()));
    // On a desktop "full screen" is the player's choice (--fullscreen, F11), not ours.
    const bool fullScreen = engine::Screen::fullScreen();
    const int screenW = engine::Screen::width(), screenH = engine::Screen::height();
    engine::Screen::SetResolution(screenW, screenH, fullScreen);
    const double percent = percentDefResolution;
    double w = screenW * percent, h = screenH * percent;
    // The capped height comes from the unscaled screen size, which keeps the aspect ratio: 1920 x
    // 1080 at 1.0 becomes 999 wide and 1080 * 999 / 1920 = 561.94 high, rounded to 562.
    if (w >= GameConfig::MaxWithScreenResolution) {
        w = GameConfig::MaxWithScreenResolution;
        h = static_cast<double>(screenH) * GameConfig::MaxWithScreenResolution / screenW;
    }
    engine::Screen::SetResolution(RoundHalfEven(w), RoundHalfEven(h), fullScreen);
}

void GameMgr::DelayAction(float timedelay, std::function<void()> callback) {
    if (!callback) return;
    // Falls back to the current world while this component has none; without either, the callback
    // is dropped.
    engine::World* w = world() ? world() : engine::World::Current();
    if (w) w->mainThread().PostDelayed(this, timedelay, std::move(callback));
}

engine::RoutineHandle GameMgr::DelayActionUseCoroutine(float timedelay, std::function<void()> callback) {
    return StartRoutine(ieDelayAction(timedelay, std::move(callback)));
}

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle by the time the wait ends.
engine::Routine GameMgr::ieDelayAction(float timedelay, std::function<void()> callback) {
    co_await engine::WaitForSeconds{timedelay};
    if (callback) callback();
}

engine::GameObject* GameMgr::LoadingOverlay() const { return popupMgr ? popupMgr->ObjectLoading.Get() : nullptr; }

void GameMgr::FillLoadingBar(float timefake, std::function<void()> onFull) {
    engine::GameObject* overlay = LoadingOverlay();
    engine::Transform* bar = overlay ? TransformUltil::FindTransformRecursive(&overlay->transform(), "img_progress")
                                     : nullptr;
    engine::Image* image = bar ? bar->gameObject()->GetComponent<engine::Image>() : nullptr;
    // Without a bar onFull still runs, immediately, so a missing image cannot block the scene
    // change that waits for it.
    if (!image) {
        Mylog::Log("the loading overlay has no img_progress bar");
        if (onFull) onFull();
        return;
    }
    auto& tweens = world()->Service<engine::TweenManager>();
    image->fillAmount = 0;
    // An earlier fill of the same image has to go first, or two tweens would write fillAmount
    // together.
    tweens.Kill(image);
    tweens.To(&image->fillAmount, 1.0f, timefake)
        .SetTarget(image)
        .SetEase(engine::Ease::Linear)
        .OnComplete(std::move(onFull));
}

void GameMgr::StartFakeloafing(float timefake) {
    // The overlay is looked up again when the bar is full, not captured, because it may have been
    // destroyed in the meantime.
    FillLoadingBar(timefake, [this] {
        if (engine::GameObject* overlay = LoadingOverlay()) overlay->SetActive(false);
    });
}

void GameMgr::StartFakeloafing(float timefake, std::string _sceneName, bool isKeepLoading) {
    FillLoadingBar(timefake, [this, _sceneName, isKeepLoading] {
        // Visibility is set before the load is requested. The scene name was captured by value,
        // since this runs long after the call returned.
        if (engine::GameObject* overlay = LoadingOverlay()) overlay->SetActive(isKeepLoading);
        world()->LoadScene(_sceneName);
    });
}
