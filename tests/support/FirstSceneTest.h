// A fixture for screen tests: fresh stored settings in a temporary folder, every component
// type registered, and the game's first scene whose root gets the managers the screens use
// by hand (so it skips its own start-up, and a test decides ads and content first).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/Window.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/SimplePool.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

class FirstSceneTest : public testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    static void SetUpTestSuite() { RegisterGameComponents(); }
    // Call from SetUp: settings in a new temporary folder, a screen of w x h pixels.
    void FreshInstall(int w, int h) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ruinbox-screens-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::PlayerPrefs::SetDataDirectory(dir);
        engine::PlayerPrefs::Reload();
        engine::Screen::SetSize(w, h);
        engine::Screen::SetDpi(160);
        engine::Reachability::SetOverride(true);
    }
    void TearDown() override {
        world.reset();
        window.reset();  // after the world: its renderer frees GL objects in the window's context
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        engine::Reachability::SetOverride(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Loads the first scene and gives its root the managers of the screen framework.
    void OpenFirstScene() {
        world = std::make_unique<engine::World>();
        world->MakeCurrent();
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("OpenGame", &error)) << error;
        gm = world->Find("GameMgr")->GetComponent<GameMgr>();
        ASSERT_NE(gm, nullptr);
        GameMgr::instance = gm;
        // The root's own start-up would do this; the canvases live under it.
        world->DontDestroyOnLoad(gm->gameObject());
        gm->generalVariables = std::make_unique<GeneralVariables>(gm);
        gm->popupMgr = std::make_unique<PopupMgr>(gm);
        gm->audioMgr = std::make_unique<AudioMgr>(gm);
        gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
        gm->sceneMgr = std::make_unique<SceneMgr>(gm);
        gm->uiMgr = std::make_unique<UIMgr>(gm);
        gm->gameEvents = std::make_unique<GameEvents>(gm);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kDt);
    }
    PopupMgr& popups() { return *gm->popupMgr; }

    std::filesystem::path dir;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::World> world;
    GameMgr* gm = nullptr;
};
