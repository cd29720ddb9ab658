// A copy of the content with a required object renamed: the run's log names the object and
// where the search started, once, as the scene holding it is loaded.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/RenameInContent.h"
#include "support/ScriptedRun.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

TEST(RenamedContentRun, TheLogNamesEachMissingRequiredObjectOnce) {
    ScriptedRun run;
    const fs::path content = run.dir / "content";
    fs::copy(RUINBOX_CONTENT_DIR, content, fs::copy_options::recursive);
    ASSERT_TRUE(RenameInContent(content / "Scenes" / "OpenGame.json", "CanvasPopupGameplay", "CanvasPopupGameplay_old"));
    ASSERT_TRUE(RenameInContent(content / "Scenes" / "Astrivex.json", "containCam", "containCam_old"));

    setenv("RUINBOX_CONTENT", content.c_str(), 1);
    // Start-up, the planet select screen, then a planet in play.
    run.Start("--headless", "1080x2340",
              R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5}, {"click": "bt_play"}, {"wait": 1.0} ])");
    unsetenv("RUINBOX_CONTENT");

    EXPECT_EQ(Count(run.log, "required object 'CanvasPopupGameplay' is missing in scene 'OpenGame'"), 1u) << run.log;
    EXPECT_EQ(Count(run.log, "required object 'containCam' is missing below '"), 1u) << run.log;
    EXPECT_EQ(Count(run.log, "required object"), 2u) << run.log;
}

// The shipped content has every required object: home, its settings, planet select, play
// and the settings in play.
TEST(RenamedContentRun, TheShippedContentReportsNothing) {
    ScriptedRun run;
    run.Start("--headless", "1080x2340",
              R"([ {"wait": 1.5}, {"click": "bt_setting"}, {"wait": 0.5}, {"click": "bt_close"}, {"wait": 0.5},
                   {"click": "bt_astrivex"}, {"wait": 1.5}, {"click": "bt_play"}, {"wait": 3.0},
                   {"click": "bt_setting"}, {"wait": 0.5}, {"click": "bt_close"}, {"wait": 0.5} ])");
    EXPECT_EQ(run.rc, 0) << run.log;
    EXPECT_EQ(Count(run.log, "required object"), 0u) << run.log;
    EXPECT_EQ(Count(run.log, "required template"), 0u) << run.log;
}

}  // namespace
