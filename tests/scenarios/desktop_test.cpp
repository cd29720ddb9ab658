// The game as a Linux player and packager meet it: installed into a prefix and started from
// elsewhere, a windowed start with no display, a data folder it cannot use, --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stb_image.h>

#include "support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

// Runs the executable and the CMake install step as shell commands and judges them from outside:
// by exit code, printed output, elapsed time and the files on disk. Tests that need a folder take
// an emptied one from FreshDir, whose name must be unique to the test because whatever it held is
// deleted. Folder paths enter the commands through Quote, and RunCommand returns the outcome the
// expectations read. The codes separate two kinds of refusal: 1 when no window can be opened, 2
// when the data folder cannot be used.
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(RUINBOX_TEST_OUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Single-quoted for the shell (the test folders hold no quotes).
std::string Quote(const fs::path& p) {
    std::string q = p.string();
    q.insert(q.begin(), '\'');
    q.push_back('\'');
    return q;
}

TEST(Desktop, InstalledGameRunsFromAnotherFolderOnItsOwnContent) {
    const fs::path root = FreshDir("desktop-install");
    const fs::path prefix = root / "prefix";
    // Installs from the existing build tree into a prefix inside the test's own folder, so nothing
    // is written to the system's folders.
    const CommandOutcome install =
        RunCommand(std::string(RUINBOX_CMAKE) + " --install " + Quote(RUINBOX_BUILD_DIR) + " --prefix " + Quote(prefix));
    // Everything below looks inside the prefix, so a failed install ends the test here with the
    // install output.
    ASSERT_EQ(install.exitCode, 0) << install.output;

    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "ruinbox"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "ruinbox" / "Settings" / "layers.json"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "ruinbox" / "Scenes" / "OpenGame.json"));
    EXPECT_FALSE(fs::exists(prefix / "share" / "ruinbox" / "Tests")) << "test fixtures are not part of the game";

    std::ifstream desktopFile(prefix / "share" / "applications" / "ruinbox.desktop");
    const std::string entry{std::istreambuf_iterator<char>(desktopFile), {}};
    // The line breaks inside the fragments pin whole lines: "\nExec=ruinbox\n" would not match an
    // entry with a path or extra arguments. Categories is left open at the end, so more categories
    // may follow Game.
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nExec=ruinbox\n", "\nIcon=ruinbox\n",
                             "\nStartupWMClass=ruinbox\n", "\nCategories=Game;"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = prefix / "share" / "icons" / "hicolor" / dim / "apps" / "ruinbox.png";
        int w = 0, h = 0, channels = 0;
        // stbi_info reads the size and channel count without decoding the pixels. The count is the
        // file's own, which is why alpha is checked from it: the load below asks for 4 channels
        // and would supply alpha even to a file without it.
        ASSERT_TRUE(stbi_info(icon.c_str(), &w, &h, &channels)) << icon;
        EXPECT_EQ(w, size) << icon;
        EXPECT_EQ(h, size) << icon;
        EXPECT_EQ(channels, 4) << icon << " needs an alpha channel";
        // A round planet on a clear background: see-through corners, a solid middle.
        stbi_set_flip_vertically_on_load(0);
        // With flipping off, row 0 is the top of the image. The buffer belongs to this loop and is
        // freed at its end; the checks in between are EXPECTs, which do not return early and so
        // cannot skip that.
        unsigned char* px = stbi_load(icon.c_str(), &w, &h, &channels, 4);
        ASSERT_TRUE(px) << icon;
        // Four bytes per pixel, with alpha last. In the 16 pixel icon the bottom left corner (0,
        // 15) is byte (15 * 16 + 0) * 4 + 3 = 963.
        auto alpha = [&](int x, int y) { return px[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, h - 1), 0) << icon;
        EXPECT_EQ(alpha(w - 1, h - 1), 0) << icon;
        // A point a little left of and below the centre, in whole pixels: for size 16 it is x = 32
        // / 5 = 6 and y = 48 / 5 = 9.
        EXPECT_EQ(alpha(w * 2 / 5, h * 3 / 5), 255) << icon;
        stbi_image_free(px);
    }

    // From the file-system root, with no hint where the content is: it must use its own copy.
    const CommandOutcome run = RunCommand("cd / && env -u RUINBOX_CONTENT " + Quote(prefix / "bin" / "ruinbox") +
                                          " --headless --frames 60 --data-dir " + Quote(root / "data"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A good exit code alone could come from content found elsewhere, so the log must name the
    // folder under the prefix and call it installed.
    EXPECT_NE(run.output.find("content: " + (prefix / "share" / "ruinbox").string() + " (installed)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("60 frames"), std::string::npos) << run.output;
}

TEST(Desktop, WindowedStartWithNoDisplayFailsFastAndSaysWhatToDo) {
    const fs::path data = FreshDir("desktop-nodisplay");
    // No display server in reach; SDL either picks a driver that shows nothing or none at all.
    const char* environments[] = {
        "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY",
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen",
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy",
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11",
    };
    for (const char* env : environments) {
        // env changes the variables for this one command, leaving the test process and the next
        // case untouched.
        const CommandOutcome o = RunCommand(std::string(env) + " " + RUINBOX_EXE + " --data-dir " + Quote(data));
        EXPECT_EQ(o.exitCode, 1) << env << "\n" << o.output;
        // Catches a start that hangs or keeps retrying, which the exit code alone would not show.
        EXPECT_LT(o.seconds, 2.0) << env;
        EXPECT_NE(o.output.find("cannot open a window"), std::string::npos) << env << "\n" << o.output;
        EXPECT_NE(o.output.find("--offscreen or --headless"), std::string::npos) << env << "\n" << o.output;
    }
}

TEST(Desktop, UnusableDataFolderExitsTwoNamingIt) {
    const fs::path dir = FreshDir("desktop-datadir");
    const fs::path file = dir / "prefs-as-a-file";
    // The stream is a temporary, so the text is written and the file closed before the game is
    // started on it.
    std::ofstream(file) << "not a folder";
    struct Case {
        fs::path dataDir;
        const char* says;
    };
    // The first path exists but is a regular file. The second lies below that file, where no
    // folder can be made, so it reaches the other message.
    const Case cases[] = {
        {file, "is not a folder"},
        {file / "inside", "cannot be created"},
    };
    for (const Case& c : cases) {
        const CommandOutcome o = RunCommand(std::string(RUINBOX_EXE) + " --headless --frames 1 --data-dir " + Quote(c.dataDir));
        EXPECT_EQ(o.exitCode, 2) << c.dataDir << "\n" << o.output;
        // Quote serves here as the expected text too: the message must show the path in single
        // quotes, directly followed by the reason.
        EXPECT_NE(o.output.find(Quote(c.dataDir) + " " + c.says), std::string::npos) << o.output;
    }
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder") << "the file is left as it was";

    // A folder that does not exist yet is made, nested as deep as asked.
    const fs::path fresh = dir / "new" / "nested";
    const CommandOutcome made = RunCommand(std::string(RUINBOX_EXE) + " --headless --frames 1 --data-dir " + Quote(fresh));
    EXPECT_EQ(made.exitCode, 0) << made.output;
    EXPECT_TRUE(fs::is_directory(fresh));
}

TEST(Desktop, VersionAndHelpNameWhatAPlayerLooksFor) {
    const CommandOutcome version = RunCommand(std::string(RUINBOX_EXE) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    // Compares the whole output, line break included, so an extra line in it, such as a log
    // message, fails the test.
    EXPECT_EQ(version.output, std::string("Ruinbox ") + RUINBOX_VERSION + "\n");
    const CommandOutcome help = RunCommand(std::string(RUINBOX_EXE) + " --help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* says : {"--version", "--content", "RUINBOX_CONTENT", "--data-dir"})
        EXPECT_NE(help.output.find(says), std::string::npos) << says;
}

}  // namespace
