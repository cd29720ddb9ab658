// Esc in a window: opens the settings of the screen on show, and closes them again; after a
// tap on the city button that opened nothing it still finds the home screen's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/BackKey.h"
#include "app/Registration.h"
#include "engine/core/World.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputScript.h"
#include "game/shell/GameReport.h"

namespace {

// The game from its first scene, headless, with its own stored settings and no network.
class BackKey : public testing::Test {
protected:
    void Boot(const std::string& dataName, int w, int h) {
        const auto data = std::filesystem::path(RUINBOX_TEST_OUT) / dataName;
        std::filesystem::remove_all(data);
        ruinbox::AppOptions options;
        options.headless = true;
        options.dataDir = data.string();
        engine::Screen::SetSize(w, h);
        engine::Reachability::SetOverride(false);
        ASSERT_TRUE(ruinbox::ConfigureGame(world, options));
        ASSERT_TRUE(world.LoadSceneNow("OpenGame"));
    }
    void TearDown() override { engine::Reachability::SetOverride(std::nullopt); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(1 / 60.0f);
    }
    nlohmann::json Screens() {
        nlohmann::json r;
        WriteGameReport(world, r);
        return r["screens"];
    }

    engine::World world;
};

TEST_F(BackKey, OpensTheSettingsOfTheHomeScreenThenClosesThem) {
    Boot("back-key-data", 1280, 720);
    Step(90);
    ASSERT_EQ(Screens(), nlohmann::json::array({"UIHome"}));
    EXPECT_TRUE(ruinbox::BackKey(world));
    Step(30);
    EXPECT_EQ(Screens(), nlohmann::json::array({"UIHome", "PopupSettingHome"}));
    EXPECT_TRUE(ruinbox::BackKey(world));
    Step(60);
    EXPECT_EQ(Screens(), nlohmann::json::array({"UIHome"}));
}

TEST_F(BackKey, StillFindsTheHomeScreenAfterTheCityButtonOpenedNothing) {
    Boot("back-key-city-data", 1080, 2340);
    Step(90);
    engine::GameObject* city = engine::InputScript::FindControl(world, "bt_city_destroy");
    ASSERT_NE(city, nullptr);
    city->GetComponent<engine::Button>()->Click();
    Step(30);
    const nlohmann::json shown = Screens();
    if (std::find(shown.begin(), shown.end(), "PopupChooseCity") == shown.end()) {
        ASSERT_EQ(shown, nlohmann::json::array({"UIHome"})) << "no city screen: home stays";
        EXPECT_TRUE(ruinbox::BackKey(world)) << "and Esc finds its settings";
        Step(30);
        EXPECT_EQ(Screens(), nlohmann::json::array({"UIHome", "PopupSettingHome"}));
    }
}

}  // namespace
