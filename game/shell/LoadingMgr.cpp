#include "game/shell/LoadingMgr.h"

#include "engine/core/World.h"

void LoadingMgr::Start() {
    if (targetSceneName.empty()) targetSceneName = "Home";
    if (actionInScene) actionInScene();
    StartRoutine(ieLoadScene());
}

void LoadingMgr::OnDisable() {
    if (actionOutScene) actionOutScene();
}

engine::Routine LoadingMgr::ieLoadScene() {
    co_await engine::WaitForSeconds{timeFakeLoading};
    world()->LoadScene(targetSceneName);
    // The load happens at the end of this frame and takes this object with the old scene,
    // which ends the routine.
    for (;;) co_await engine::NextFrame{};
}
