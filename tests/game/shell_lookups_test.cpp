// Required look-ups: a part the game cannot work without that is missing is logged as an
// error naming it and where the search started, once, when its screen or scene is created.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/shell/GameComponents.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/TransformUltil.h"
#include "support/RenameInContent.h"

using engine::GameObject;
using engine::Transform;
namespace fs = std::filesystem;

namespace {

//   lk_screen
//   ├─ lk_panel
//   │  └─ lk_bt_ok
//   └─ lk_footer
TEST(RequiredLookup, NamesTheMissingPartAndWhereTheSearchStartedOnce) {
    engine::World world;
    GameObject* screen = world.CreateGameObject("lk_screen");
    GameObject* panel = world.CreateGameObject("lk_panel", &screen->transform());
    GameObject* ok = world.CreateGameObject("lk_bt_ok", &panel->transform());
    world.CreateGameObject("lk_footer", &screen->transform());

    using Lookup = std::function<GameObject*()>;
    // Captures the start object and the name by value, so the search runs later, inside the log
    // capture of its case. A null start is passed on as a null transform, which the lookup accepts
    // and reports as "(nothing)".
    auto recursive = [](GameObject* from, const char* name) -> Lookup {
        return [=] {
            Transform* t = TransformUltil::RequireTransformRecursive(from ? &from->transform() : nullptr, name);
            return t ? t->gameObject() : nullptr;
        };
    };
    // Unlike the recursive form, this one needs a start object, as it takes the transform without
    // a test. The name may be a path, followed one direct child at a time: "lk_panel/lk_bt_ok" is
    // found from the screen, "lk_bt_ok" alone is not.
    auto child = [](GameObject* from, const char* name) -> Lookup {
        return [=] {
            Transform* t = TransformUltil::RequireChild(&from->transform(), name);
            return t ? t->gameObject() : nullptr;
        };
    };
    // Holds the world by reference, so the lookup must not outlive it. There is no start object
    // here, and the message describes the world instead.
    auto inWorld = [&world](const char* name) -> Lookup {
        return [&world, name] { return TransformUltil::RequireInWorld(world, name); };
    };
    struct Case {
        const char* what;
        Lookup lookup;
        GameObject* expected;
        const char* logged;  // null: nothing may be logged
    };
    // Every missing case has its own pair of name and starting point. As a missing part is
    // reported once, a repeated pair could find its line already used up by an earlier case.
    const Case cases[] = {
        {"deep part found", recursive(screen, "lk_bt_ok"), ok, nullptr},
        {"deep part missing", recursive(screen, "lk_bt_cancel"), nullptr,
         "required object 'lk_bt_cancel' is missing below 'lk_screen'"},
        {"missing below a child names the whole path", recursive(panel, "lk_txt"), nullptr,
         "required object 'lk_txt' is missing below 'lk_screen/lk_panel'"},
        {"no start object", recursive(nullptr, "lk_none"), nullptr,
         "required object 'lk_none' is missing below '(nothing)'"},
        {"path found", child(screen, "lk_panel/lk_bt_ok"), ok, nullptr},
        {"a grandchild is not a direct child", child(screen, "lk_bt_ok"), nullptr,
         "required object 'lk_bt_ok' is missing under 'lk_screen'"},
        {"root found", inWorld("lk_screen"), screen, nullptr},
        {"root missing", inWorld("lk_CanvasGone"), nullptr, "required object 'lk_CanvasGone' is missing in a world without a scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        EXPECT_EQ(c.lookup(), c.expected);
        EXPECT_EQ(c.lookup(), c.expected);  // asked again: still one line
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1u);
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        }
    }
}

// A copy of the shipped screens in a temporary content folder, where a test renames parts.
class RenamedContent : public testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer rather
        // than a literal. The string then holds the real folder name.
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // Must be read before the root is switched, because it is both the source of the copy and
        // the value that TearDown restores.
        saved = engine::Resources::ContentRoot();
        fs::copy(saved / "UI", dir / "UI", fs::copy_options::recursive);
        engine::Resources::SetContentRoot(dir);
        // Templates loaded earlier from the shipped folder would otherwise still be served from
        // the cache, and renames in the copy would have no effect.
        engine::Template::ClearCache();
    }
    // The cache is emptied so that templates with renamed parts do not reach later tests, and the
    // root is moved back before the folder it points to is deleted.
    void TearDown() override {
        engine::Template::ClearCache();
        engine::Resources::SetContentRoot(saved);
        fs::remove_all(dir);
    }
    // Edits only the temporary copy. It does not empty the template cache, so a caller must do
    // that before loading the screen again.
    bool Rename(const std::string& screen, const std::string& from, const std::string& to) {
        return RenameInContent(dir / "UI" / (screen + ".json"), from, to);
    }
    fs::path dir, saved;
};

TEST_F(RenamedContent, AScreenWithARenamedControlNamesItWhenCreated) {
    struct Case {
        const char* screen;
        const char* part;
        bool button;
    };
    // Renames add up within the test, as all cases share one copy. The second UIGameplay case runs
    // with bt_reset still renamed, and the last check of the loop passes only if that part is not
    // reported a second time.
    const Case cases[] = {
        {"UIGameplay", "bt_reset", true},
        {"UIGameplay", "containWeapons", false},
        {"UIChoosePlanet", "bt_play", true},
        {"UIHome", "bt_astrivex", true},
        {"PopupSettting", "bt_sound", true},
        {"PopupText", "txt_content", false},
        {"PopupChangeWeapon", "bt_ok", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " without " + c.part);
        ASSERT_TRUE(Rename(c.screen, c.part, std::string(c.part) + "_renamed"));
        engine::Template::ClearCache();
        const engine::Template* tmpl = engine::Template::Load("UI/" + std::string(c.screen));
        ASSERT_NE(tmpl, nullptr);
        // The search starts at the root object of the screen, so the message carries the root's
        // name from the template and not the name of its file.
        const std::string line =
            "required object '" + std::string(c.part) + "' is missing below '" + tmpl->root().name + "'";
        engine::LogCapture log;
        engine::World world;
        world.Instantiate(*tmpl, engine::Vector3(0.0f), engine::math::identity);
        world.Instantiate(*tmpl, engine::Vector3(0.0f), engine::math::identity);  // pooled screens wake again
        world.Step(0.02f);
        EXPECT_EQ(log.Count(line), 1u) << (log.lines().empty() ? "(no log)" : log.lines().front());
        // No other required part may be reported along with the renamed one, so each such line has
        // to mention it.
        for (const std::string& l : log.lines())
            if (l.find("required object") != std::string::npos) EXPECT_NE(l.find(c.part), std::string::npos) << l;
    }
}

// The shipped screens have every part they ask for.
TEST_F(RenamedContent, TheShippedScreensReportNothing) {
    // SetUp makes a fresh copy for each test, so none of the renames above are present here. The
    // list also covers two popups that the renaming test leaves out.
    for (const char* screen : {"UIGameplay", "UIChoosePlanet", "UIHome", "PopupSettting", "PopupSetttingHome",
                               "PopupText", "PopupChangeWeapon", "PopupVideoNotAvailable"}) {
        SCOPED_TRACE(screen);
        const engine::Template* tmpl = engine::Template::Load("UI/" + std::string(screen));
        ASSERT_NE(tmpl, nullptr);
        engine::LogCapture log;
        engine::World world;
        world.Instantiate(*tmpl, engine::Vector3(0.0f), engine::math::identity);
        world.Step(0.02f);
        // The message is built only when the count is not zero, so front() has a line to return.
        EXPECT_EQ(log.Count("required object"), 0u) << log.lines().front();
    }
}

TEST(RequiredTemplates, AMissingEffectTemplateIsNamedOnceAtPreload) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-content-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path saved = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(dir);
    engine::Template::ClearCache();
    PrefabsMgr prefabs(nullptr);
    // Builds a minimal content folder: each required template gets a file holding nothing but a
    // name taken from the file name. Debris2 gets its folder but no file, which makes it the only
    // one that cannot be loaded.
    for (PrefabName name : PrefabsMgr::RequiredPrefabs()) {
        const fs::path file = dir / (prefabs.dictPrefabs.at(name).resoucePath + ".json");
        fs::create_directories(file.parent_path());
        if (name != PrefabName::Debris2) std::ofstream(file) << "{\"name\": \"" << file.stem().string() << "\"}";
    }
    {
        engine::LogCapture log;
        // Preloading twice shows that a missing template is not reported again on the second pass.
        prefabs.PreLoadGamePlayPrefabs();
        prefabs.PreLoadGamePlayPrefabs();
        EXPECT_EQ(log.Count("required template 'Weapons/Debris2'"), 1u);
        // The shorter text matches a report about any template, so a count of one proves that
        // Debris2 is the only one named.
        EXPECT_EQ(log.Count("required template"), 1u);
    }
    // One missing template must not stop the preload: all the others still have to be filled in.
    for (PrefabName name : PrefabsMgr::RequiredPrefabs())
        if (name != PrefabName::Debris2) EXPECT_NE(prefabs.dictPrefabs.at(name)._prefab, nullptr);
    engine::Template::ClearCache();
    engine::Resources::SetContentRoot(saved);
    fs::remove_all(dir);
}

}  // namespace
