// Where the content folder is found: explicit choices first, then the installed copy beside
// the executable (only a real one), then the source tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/ContentLocation.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds two fake install trees under the test output folder, one whose share folder holds
// Settings/layers.json and one whose share folder is empty. A table of inputs then goes through
// FindContent, and both the chosen folder and the label saying how it was chosen are compared. A
// second test checks ExecutableFolder against the running test program itself.
TEST(ContentLocation, ExplicitThenInstalledThenSourceTree) {
    const fs::path root = fs::path(RUINBOX_TEST_OUT) / "content-location";
    // Clears what an earlier run left, so the bare tree cannot inherit files that would make it
    // count as content.
    fs::remove_all(root);
    const fs::path good = root / "good" / "bin", bare = root / "bare" / "bin";
    fs::create_directories(good);
    fs::create_directories(root / "good" / "share" / "ruinbox" / "Settings");
    std::ofstream(root / "good" / "share" / "ruinbox" / "Settings" / "layers.json") << "{}";
    fs::create_directories(bare);
    fs::create_directories(root / "bare" / "share" / "ruinbox");  // an empty leftover folder

    struct Case {
        const char* name;
        std::string flag, env;
        fs::path exeFolder;
        fs::path expected;
        std::string how;
    };
    const Case cases[] = {
        {"flag beats everything", "/opt/mine", "/env/content", good, "/opt/mine", "--content"},
        {"environment beats the installed copy", "", "/env/content", good, "/env/content", "RUINBOX_CONTENT"},
        {"installed copy beside the executable", "", "", good, root / "good" / "share" / "ruinbox", "installed"},
        {"a folder without content does not count", "", "", bare, "/src/content", "source tree"},
        {"no installed copy at all", "", "", root / "nowhere", "/src/content", "source tree"},
    };
    for (const Case& c : cases) {
        // The installed path is relative to the executable's folder: from good/bin,
        // ../share/ruinbox leads to good/share/ruinbox. Path equality compares the text, so the
        // result must come back without the dot-dot.
        const ContentFound found = FindContent({c.flag, c.env, "../share/ruinbox", "/src/content", c.exeFolder});
        EXPECT_EQ(found.folder, c.expected) << c.name;
        EXPECT_EQ(found.how, c.how) << c.name;
    }
}

TEST(ContentLocation, ExecutableFolderIsWhereThisProgramLives) {
    const fs::path folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // Tied to the name of the test binary: renaming the build target breaks this line.
    EXPECT_TRUE(fs::is_regular_file(folder / "test_engine_platform"));
}

}  // namespace
