// The executable as a user starts it: flags, exit codes and the headless run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode;
    std::string output;
};

Outcome RunGame(const std::string& args) {
    const std::string cmd = std::string(RUINBOX_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string TempDir(const std::string& name) {
    auto dir = std::filesystem::path(RUINBOX_TEST_OUT) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(Cli, HelpListsEveryFlag) {
    const Outcome o = RunGame("--help");
    EXPECT_EQ(o.exitCode, 0);
    for (const char* flag : {"--headless", "--offscreen", "--size", "--scene", "--seed", "--data-dir", "--frames",
                             "--script", "--screenshot", "--report", "--stress", "--seconds", "--fullscreen"})
        EXPECT_NE(o.output.find(flag), std::string::npos) << flag;
}

TEST(Cli, BadArgumentsAndContentExitWithTwo) {
    const std::string dir = TempDir("cli-bad");
    const char* cases[] = {
        "--headless --frames -3",
        "--headless --size 12",
        "--headless --size 100xfoo",
        "--headless --no-such-flag",
        "--headless --scene NoSuchScene --frames 1",
        "--headless --scene ../Scenes/OpenGame --frames 1",
        "--stress moon --seconds 1",
        "--stress planet",
        "--headless --offscreen",
    };
    for (const char* args : cases) {
        const Outcome o = RunGame(std::string(args) + " --data-dir " + dir);
        EXPECT_EQ(o.exitCode, 2) << args << "\n" << o.output;
        EXPECT_FALSE(o.output.empty()) << args;  // says why
    }
}

// Numbers that are not numbers, or far outside what a run can be, are refused up front:
// none of these may start a run (one of them would never end).
TEST(Cli, NonFiniteAndOutOfRangeNumbersExitWithTwo) {
    const std::string dir = TempDir("cli-numbers");
    const char* cases[] = {
        "--stress planet --seconds nan",
        "--stress planet --seconds inf",
        "--stress planet --seconds -5",
        "--stress planet --seconds 0",
        "--stress planet --seconds 1e400",
        "--stress planet --seconds 1e12",
        "--stress planet --seconds 3s",
        "--headless --frames 99999999999999999999",
        "--headless --frames 1e3",
        "--headless --frames 0x10",
        "--headless --frames 1000000001",
        "--headless --frames 5 --seed -1",
        "--headless --frames 5 --seed 99999999999999999999999",
        "--headless --frames 5 --seed 1.5",
        "--headless --frames 5 --seed abc",
    };
    for (const char* args : cases) {
        const Outcome o = RunGame(std::string(args) + " --data-dir " + dir);
        EXPECT_EQ(o.exitCode, 2) << args << "\n" << o.output;
        EXPECT_NE(o.output.find(std::string(args).find("--seconds") != std::string::npos ? "--seconds"
                                : std::string(args).find("--seed") != std::string::npos  ? "--seed"
                                                                                          : "--frames"),
                  std::string::npos)
            << args << "\n" << o.output;
    }
    // The edges of the ranges still run.
    EXPECT_EQ(RunGame("--headless --frames 0 --seed 18446744073709551615 --data-dir " + dir).exitCode, 0);
}

// An empty folder or file name would fall back to the player's own folder or write nothing.
TEST(Cli, EmptyPathsExitWithTwo) {
    const std::string dir = TempDir("cli-empty");
    for (const char* args : {"--headless --frames 1 --data-dir \"\"", "--headless --frames 1 --report \"\"",
                             "--offscreen --frames 1 --screenshot \"\""}) {
        const Outcome o = RunGame(std::string(args) + (std::string(args).find("--data-dir") == std::string::npos ? " --data-dir " + dir : ""));
        EXPECT_EQ(o.exitCode, 2) << args << "\n" << o.output;
        EXPECT_NE(o.output.find("non-empty"), std::string::npos) << args << "\n" << o.output;
    }
}

// A recording is only ever written into a file it creates: anything else stops the game with
// exit code 2 before a frame is played, and whatever was at the path is left as it was.
TEST(Cli, RecordRefusesAPathItCannotCreate) {
    const std::filesystem::path dir = TempDir("cli-record");
    std::ofstream(dir / "old.json") << "[{\"wait\": 1}]";
    std::filesystem::create_symlink(dir / "elsewhere.json", dir / "link.json");
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"--offscreen --record " + (dir / "old.json").string(), "already exists"},
        {"--offscreen --record " + (dir / "link.json").string(), "already exists"},
        {"--offscreen --record " + (dir / "no-such-folder" / "s.json").string(), "cannot be created"},
        {"--offscreen --record " + dir.string(), "already exists"},
        {"--headless --record " + (dir / "new.json").string(), "excludes"},
        {"--stress planet --seconds 1 --record " + (dir / "new.json").string(), "excludes"},
        {"--offscreen --record \"\"", "non-empty"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunGame(c.args + " --frames 1 --data-dir " + (dir / "data").string());
        EXPECT_EQ(o.exitCode, 2) << c.args << "\n" << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << c.args << "\n" << o.output;
    }
    std::ifstream old(dir / "old.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "[{\"wait\": 1}]");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.json")) << "a link is never followed";
    EXPECT_FALSE(std::filesystem::exists(dir / "new.json"));
}

// Scene settings outside sane ranges are a content error: exit 2 before a frame is played.
TEST(Cli, SceneWithUnplayableSettingsExitsWithTwo) {
    const std::filesystem::path content = TempDir("cli-content");
    std::filesystem::create_directories(content / "Settings");
    std::filesystem::create_directories(content / "Scenes");
    std::filesystem::copy_file(std::filesystem::path(RUINBOX_CONTENT_DIR) / "Settings/layers.json", content / "Settings/layers.json");
    std::ofstream(content / "Scenes/Tiny.json") << R"({"settings": {"fixedStep": 1e-9}, "objects": []})";
    std::ofstream(content / "Scenes/Fine.json") << R"({"settings": {"fixedStep": 0.01}, "objects": []})";
    const std::string common = " --headless --frames 3 --content " + content.string() + " --data-dir " + (content / "data").string();
    const Outcome tiny = RunGame("--scene Tiny" + common);
    EXPECT_EQ(tiny.exitCode, 2) << tiny.output;
    EXPECT_NE(tiny.output.find("fixedStep"), std::string::npos) << tiny.output;
    EXPECT_EQ(RunGame("--scene Fine" + common).exitCode, 0);
}

// A script the run stops before it is over is a failure naming the first step not done; its
// report is never written. Errors carry the script's name once.
TEST(Cli, ScriptCutShortExitsWithOneNamingTheStep) {
    const std::filesystem::path dir = TempDir("cli-script");
    const auto report = dir / "r.json";
    std::ofstream(dir / "s.json") << R"([ {"wait": 2}, {"report": ")" << report.string() << R"("} ])";
    struct Case {
        std::string args;
        int exitCode;
    };
    const Case cases[] = {
        {"--headless --frames 30", 1},   // --frames ends the run inside the wait
        {"--headless --frames 600", 0},  // time enough: the report is written
    };
    for (const Case& c : cases) {
        std::filesystem::remove(report);
        const Outcome o = RunGame(c.args + " --script " + (dir / "s.json").string() + " --data-dir " + (dir / "data").string());
        EXPECT_EQ(o.exitCode, c.exitCode) << c.args << "\n" << o.output;
        EXPECT_EQ(std::filesystem::exists(report), c.exitCode == 0) << c.args;
        if (c.exitCode != 0) {
            EXPECT_NE(o.output.find(R"(step 0 {"wait":2}: not reached)"), std::string::npos) << o.output;
            const std::string name = "script " + (dir / "s.json").string();
            EXPECT_EQ(o.output.find(name + ": " + name), std::string::npos) << "the prefix once: " << o.output;
        }
    }
}

TEST(Cli, HeadlessRunStepsTheFramesAndReports) {
    const std::string dir = TempDir("cli-run");
    const std::string report = dir + "/report.json";
    const Outcome o = RunGame("--headless --frames 600 --seed 3 --data-dir " + dir + " --report " + report);
    ASSERT_EQ(o.exitCode, 0) << o.output;
    std::ifstream in(report);
    const auto r = nlohmann::json::parse(in);
    // Start-up goes on from the first scene to the home scene and its screen.
    EXPECT_EQ(r["scene"], "Home");
    EXPECT_EQ(r["screens"], nlohmann::json::array({"UIHome"}));
    EXPECT_EQ(r["prefs"]["firstplay"], 1);
    EXPECT_EQ(r["frames"], 600);
    EXPECT_NEAR(r["gameTime"].get<double>(), 10.0, 1e-3);
    EXPECT_GE(r["frameMs"]["p99"].get<double>(), r["frameMs"]["p50"].get<double>());
}

}  // namespace
