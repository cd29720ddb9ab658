// The component of a dedicated loading scene: after a short pause it loads the target scene
// and waits while the load runs. Place it on an object of that scene:
//
//   { "name": "Loading", "components": [ { "type": "LoadingMgr", "timeFakeLoading": 0.6 } ] }
//
// The start-up of GameMgr loads "Home" directly, so no shipped scene needs it; the target
// is "Home" unless targetSceneName was set before the scene started.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"

class LoadingMgr : public engine::Component {
public:
    static inline std::string targetSceneName;
    static inline std::function<void()> actionInScene;
    static inline std::function<void()> actionOutScene;

    float timeFakeLoading = 0.6f;
    float percentFakeLoading = 0.96f;

    void Start() override;
    void OnDisable() override;

private:
    engine::Routine ieLoadScene();
};
