// The executable as a user starts it: flags, exit codes and the headless run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
