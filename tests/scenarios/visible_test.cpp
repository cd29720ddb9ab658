// The engine demo driven like a user through the real executable: a script clicks the
// strike button by path and by name, and the pictures it takes show the power bar charged
// and the lightning struck again. A script naming a control that is not there fails the
// run and says which.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/PngFile.h"

namespace {

struct Outcome {
    int exitCode;
    std::string output;
};

Outcome RunGame(const std::string& args) {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(RUINBOX_EXE) + " " + args + " 2>&1";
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

std::string WriteScript(const std::string& dir, const std::string& steps) {
    const std::string file = dir + "/script.json";
    std::ofstream(file) << steps;
    return file;
}

struct Png : PngFile {
    using PngFile::PngFile;
    bool Near(int x, int y, int r, int g, int b, int tolerance) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    float MeanBrightness(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
    }
};

// The demo's power bar: "#FF8A3D" filled over a "#242C48" track, in the top-left corner.
// Finds the row through the bar's middle and answers the filled share of the bar there.
float PowerBarFill(const Png& p) {
    int bestRow = -1, bestCount = 0;
    for (int y = 0; y < p.h / 3; ++y) {
        int count = 0;
        for (int x = 0; x < p.w / 2; ++x) count += p.Near(x, y, 0xFF, 0x8A, 0x3D, 12) || p.Near(x, y, 0x24, 0x2C, 0x48, 12);
        if (count > bestCount) bestCount = count, bestRow = y;
    }
    if (bestRow < 0) return -1;
    int fill = 0, track = 0;
    for (int x = 0; x < p.w / 2; ++x) {
        fill += p.Near(x, bestRow, 0xFF, 0x8A, 0x3D, 12);
        track += p.Near(x, bestRow, 0x24, 0x2C, 0x48, 12);
    }
    return fill + track > 0 ? static_cast<float>(fill) / (fill + track) : -1;
}

TEST(EngineDemoScript, ClickingTheStrikeButtonChargesThePowerBarAndStrikesAgain) {
    const std::string dir = TempDir("visible-demo");
    const std::string before = dir + "/before.png", after = dir + "/after.png";
    // Two clicks: by path with a child index (the button is the canvas's second child),
    // then by name.
    const std::string script = WriteScript(dir, R"([
        {"wait": 0.5}, {"screenshot": ")" + before + R"("},
        {"click": "CanvasDemo/1"}, {"click": "bt_strike"}, {"wait": 0.1},
        {"screenshot": ")" + after + R"("} ])");
    const Outcome o = RunGame("--offscreen --scene EngineDemo --seed 1 --data-dir " + dir + " --script " + script);
    ASSERT_EQ(o.exitCode, 0) << o.output;

    const Png b(before), a(after);
    ASSERT_EQ(b.w, 1280) << before;
    ASSERT_EQ(a.w, 1280) << after;
    EXPECT_NEAR(PowerBarFill(b), 0.5f, 0.04f) << "the bar starts half full";
    EXPECT_NEAR(PowerBarFill(a), 1.0f, 0.02f) << "two clicks charge it by a quarter each";
    // The repeating bolt has faded by 0.5 s; the clicks struck a new one, whose glow
    // lights the sky to the upper right of the planet.
    const float skyBefore = b.MeanBrightness(760, 40, 1000, 240), skyAfter = a.MeanBrightness(760, 40, 1000, 240);
    EXPECT_GT(skyAfter, skyBefore + 15) << "the lightning struck again";
    // The label under "STRIKE" changed from "0 strikes" to "2 strikes".
    int changed = 0;
    for (int y = 640; y < 665; ++y)
        for (int x = 600; x < 680; ++x) changed += !a.Near(x, y, b.rgba[(y * b.w + x) * 4], b.rgba[(y * b.w + x) * 4 + 1],
                                                            b.rgba[(y * b.w + x) * 4 + 2], 40);
    EXPECT_GT(changed, 20) << "the strike count is shown";
}

TEST(EngineDemoScript, ClickOnAMissingControlFailsNamingIt) {
    const std::string dir = TempDir("visible-missing");
    for (const char* path : {"bt_nosuchbutton", "CanvasDemo/7", "CanvasDemo/panel_power/bt_strike"}) {
        SCOPED_TRACE(path);
        const std::string script = WriteScript(dir, std::string(R"([{"wait": 0.1}, {"click": ")") + path + R"("}])");
        const Outcome o = RunGame("--offscreen --scene EngineDemo --data-dir " + dir + " --script " + script);
        EXPECT_EQ(o.exitCode, 1) << o.output;
        EXPECT_NE(o.output.find(std::string("'") + path + "'"), std::string::npos) << o.output;
    }
}

}  // namespace
