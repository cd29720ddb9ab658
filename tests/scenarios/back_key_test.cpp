// Esc in a window: opens the settings of the screen on show, and closes them again; after a
// tap on the city button that opened nothing it still finds the home screen's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/BackKey.h"
#include "app/Registration.h"
#include "engine/core/World.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputScript.h"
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

TEST(BackKey, StillFindsTheHomeScreenAfterTheCityButtonOpenedNothing) {
    const auto data = std::filesystem::path(RUINBOX_TEST_OUT) / "back-key-city-data";
    std::filesystem::remove_all(data);
    ruinbox::AppOptions options;
    options.headless = true;
    options.dataDir = data.string();
    engine::Screen::SetSize(1080, 2340);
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
    engine::GameObject* city = engine::InputScript::FindControl(world, "bt_city_destroy");
    ASSERT_NE(city, nullptr);
    city->GetComponent<engine::Button>()->Click();
    step(30);
    const nlohmann::json shown = screens();
    if (std::find(shown.begin(), shown.end(), "PopupChooseCity") == shown.end()) {
        ASSERT_EQ(shown, nlohmann::json::array({"UIHome"})) << "no city screen: home stays";
        EXPECT_TRUE(ruinbox::BackKey(world)) << "and Esc finds its settings";
        step(30);
        EXPECT_EQ(screens(), nlohmann::json::array({"UIHome", "PopupSettingHome"}));
    }
    engine::Reachability::SetOverride(std::nullopt);
}

}  // namespace
