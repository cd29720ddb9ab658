// Esc in a window: opens the settings of the screen on show, and closes them again.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/BackKey.h"
#include "app/Registration.h"
#include "engine/core/World.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "game/shell/GameReport.h"

namespace {

TEST(BackKey, OpensTheSettingsOfTheHomeScreenThenClosesThem) {
    const auto data = std::filesystem::path(RUINBOX_TEST_OUT) / "back-key-data";
    std::filesystem::remove_all(data);
    ruinbox::AppOptions options;
    options.headless = true;
    options.dataDir = data.string();
    engine::Screen::SetSize(1280, 720);
    engine::Reachability::SetOverride(false);
    engine::World world;
    ASSERT_TRUE(ruinbox::ConfigureGame(world, options));
    ASSERT_TRUE(world.LoadSceneNow("OpenGame"));
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) world.Step(1 / 60.0f);
    };
    auto screens = [&] {
        nlohmann::json r;
        WriteGameReport(world, r);
        return r["screens"];
    };
    step(90);
    ASSERT_EQ(screens(), nlohmann::json::array({"UIHome"}));
    EXPECT_TRUE(ruinbox::BackKey(world));
    step(30);
    EXPECT_EQ(screens(), nlohmann::json::array({"UIHome", "PopupSettingHome"}));
    EXPECT_TRUE(ruinbox::BackKey(world));
    step(60);
    EXPECT_EQ(screens(), nlohmann::json::array({"UIHome"}));
    engine::Reachability::SetOverride(std::nullopt);
}

}  // namespace
