// Stored settings: typed reads, persistence, and what a crash or a damaged file leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class PrefsStore : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        PlayerPrefs::SetDataDirectory(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What a new run of the game would see.
    void Restart() { PlayerPrefs::SetDataDirectory(dir); }
    std::vector<fs::path> CorruptFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) out.push_back(e.path());
        return out;
    }
    fs::path file() const { return dir / "prefs.json"; }
    fs::path dir;
};

TEST_F(PrefsStore, FreshInstallReadsDefaultsAndWritesNothing) {
    EXPECT_FALSE(PlayerPrefs::HasKey("SoundOn"));
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("PrefMusicVolume"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("android_config", "none"), "none");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PrefsStore, ValuesSurviveARestartWithTheirTypes) {
    PlayerPrefs::SetInt("firstplay", 1);
    PlayerPrefs::SetInt("negative", -2147483647 - 1);
    PlayerPrefs::SetFloat("whole", 1.0f);
    PlayerPrefs::SetFloat("PrefSoundVolume", 0.1f);
    PlayerPrefs::SetString("ios_config", "{\"a\": \"b\\n\"}\n\xc3\xa9");
    PlayerPrefs::SetString("empty", "");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("firstplay"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole", 7), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("PrefSoundVolume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("ios_config"), "{\"a\": \"b\\n\"}\n\xc3\xa9");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");

    PlayerPrefs::DeleteKey("firstplay");
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("firstplay"));
    EXPECT_TRUE(PlayerPrefs::HasKey("whole"));
    PlayerPrefs::DeleteAll();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("whole"));
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(PrefsStore, AValueOfAnotherTypeReadsAsTheDefault) {
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "4");
    Restart();
    struct Case { const char* key; int asInt; float asFloat; std::string asString; };
    const Case cases[] = {
        {"i", 3, -1.0f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.0f, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key));
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "d"), c.asString);
    }
    // Writing another type replaces the value and its type.
    PlayerPrefs::SetFloat("i", 0.5f);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i"), 0.5f);
}

TEST_F(PrefsStore, ValuesTheFileCannotHoldAreRefusedAndTheRestStays) {
    PlayerPrefs::SetInt("kept", 5);
    PlayerPrefs::SetFloat("nan", std::nanf(""));
    PlayerPrefs::SetString("bad", "\xff\xfe");
    PlayerPrefs::SetInt("\xc0", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);
    EXPECT_FALSE(PlayerPrefs::HasKey("nan"));
    EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(PrefsStore, LeftoverTemporaryFileFromACrashIsIgnored) {
    PlayerPrefs::SetInt("SoundOn", 0);
    // A crash while writing the next value: the temporary file is half written.
    WriteAll(dir / "prefs.json.tmp", "{\n  \"SoundOn\": 1,\n  \"Vibr");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0);
    EXPECT_TRUE(CorruptFiles().empty());
    PlayerPrefs::SetInt("VibrationOn", 0);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("VibrationOn", 1), 0);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

// Damaged files of every kind are set aside byte for byte and the game starts on defaults.
TEST_F(PrefsStore, DamagedFileIsKeptAsideAndTheRunGoesOn) {
    PlayerPrefs::SetInt("firstplay", 1);
    PlayerPrefs::SetString("android_config", "{\"interval\": 30}");
    const std::string good = ReadAll(file());
    struct Case { const char* what; std::string text; };
    const Case cases[] = {
        {"truncated mid-way", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not JSON", "SoundOn=1"},
        {"a list", "[1, 2]"},
        {"a number no double holds", "{\"v\": 1e400}"},
        {"a run of digits no double holds", "{\"v\": " + std::string(400, '9') + "}"},
        {"nested past any settings file", "{\"v\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"not UTF-8", "{\"s\": \"\xff\"}"},
        {"larger than a settings file", "{\"v\": \"" + std::string(2u << 20, 'x') + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& old : CorruptFiles()) fs::remove(old);
        WriteAll(file(), c.text);
        engine::LogCapture log;
        Restart();
        EXPECT_FALSE(PlayerPrefs::HasKey("firstplay"));
        EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 1);
        EXPECT_EQ(log.Count("prefs.json"), 1u);
        for (const auto& line : log.lines()) EXPECT_LT(line.size(), 400u) << "a message never repeats the damage";
        const auto aside = CorruptFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(aside[0]), c.text);
        EXPECT_FALSE(fs::exists(file()));
        // The game goes on and stores new values next to the kept file.
        PlayerPrefs::SetInt("sessionplay", 2);
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("sessionplay"), 2);
        EXPECT_EQ(ReadAll(aside[0]), c.text);
    }
}

// One stored value of a kind the store does not hold costs only that value: every readable
// one is kept, the odd one is logged once and written back untouched on the next change.
TEST_F(PrefsStore, AValueOfNoStoredKindIsIgnoredAndTheRestKept) {
    struct Case { const char* what; const char* key; const char* value; };
    const Case cases[] = {
        {"a boolean", "note", "true"},
        {"null", "note", "null"},
        {"an object", "note", "{\"a\": [1, 2]}"},
        {"an integer too large", "SoundOn", "4294967296"},
        {"a number too large for a float", "PrefMusicVolume", "1e300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& old : CorruptFiles()) fs::remove(old);
        WriteAll(file(), std::string("{\"MusicOn\": 0, \"VibrationOn\": 0, \"android_config\": \"{}\", \"") + c.key +
                             "\": " + c.value + "}");
        engine::LogCapture log;
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("MusicOn", 1), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("VibrationOn", 1), 0);
        EXPECT_EQ(PlayerPrefs::GetString("android_config"), "{}");
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), 7) << "reads as the default";
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key));
        EXPECT_EQ(log.Count(c.key), 1u);
        EXPECT_TRUE(CorruptFiles().empty());
        PlayerPrefs::SetInt("sessionplay", 3);
        EXPECT_EQ(log.Count(c.key), 1u) << "logged once";
        const nlohmann::json stored = nlohmann::json::parse(ReadAll(file()));
        EXPECT_EQ(stored[c.key], nlohmann::json::parse(c.value)) << "kept as it was";
        EXPECT_EQ(stored["sessionplay"], 3);
        // Writing the key gives it a readable value again.
        PlayerPrefs::SetInt(c.key, 1);
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("MusicOn", 1), 0);
    }
}

// Nothing stored is lost to a value too big for the file: it is refused and the rest stays.
TEST_F(PrefsStore, AValueThatWouldOutgrowTheFileIsRefused) {
    PlayerPrefs::SetInt("SoundOn", 0);
    engine::LogCapture log;
    PlayerPrefs::SetString("android_config", std::string(2u << 20, 'c'));
    EXPECT_EQ(log.Count("android_config"), 1u);
    EXPECT_FALSE(PlayerPrefs::HasKey("android_config"));
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("android_config"));
    EXPECT_TRUE(CorruptFiles().empty());
}

// The temporary file of a write is created fresh under a name of the process's own: a link
// planted where it would go is never followed, and leftovers of killed runs are cleared.
TEST_F(PrefsStore, WritesNeverFollowAPlantedLinkAndClearLeftovers) {
    const fs::path target = dir / "victim.txt";
    WriteAll(target, "precious");
    PlayerPrefs::SetInt("SoundOn", 0);
    // Leftovers of killed runs (this build's names and the older shared one) and a link
    // planted under the very name the next write of this process would use.
    const fs::path own = dir / ("prefs.json." + std::to_string(getpid()) + ".tmp");
    fs::create_symlink(target, own);
    fs::create_symlink(target, dir / "prefs.json.tmp");
    WriteAll(dir / "prefs.json.99999999.tmp", "{\"SoundOn\": 1");
    PlayerPrefs::SetInt("VibrationOn", 0);
    EXPECT_EQ(ReadAll(target), "precious");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("VibrationOn", 1), 0);
    EXPECT_EQ(ReadAll(target), "precious");
    // A new run on the folder clears them all.
    PlayerPrefs::SetDataDirectory(fs::temp_directory_path());
    fs::create_symlink(target, own);
    WriteAll(dir / "prefs.json.12345.tmp", "{");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prefs.json", "prefs.lock", "victim.txt"}));
    EXPECT_EQ(ReadAll(target), "precious");
}

// A second game on the same folder reads the settings but never writes them back; it says so
// once, and the first game's file stays exactly as that game wrote it.
TEST_F(PrefsStore, ASecondGameOnTheFolderRunsWithoutWritingBack) {
    PlayerPrefs::SetInt("SoundOn", 0);
    const std::string before = ReadAll(file());
    PlayerPrefs::SetDataDirectory(fs::temp_directory_path());  // let the first game be another process
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        PlayerPrefs::SetDataDirectory(dir);
        const char b = PlayerPrefs::GetInt("SoundOn", 1) == 0 ? 1 : 2;
        (void)!write(ready[1], &b, 1);
        char c = 0;
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 1);
    {
        engine::LogCapture log;
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0) << "the second game reads the stored settings";
        PlayerPrefs::SetInt("SoundOn", 1);
        PlayerPrefs::SetInt("VibrationOn", 0);
        EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 0), 1) << "and plays with its own changes";
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(log.Count("another game"), 1u);
        EXPECT_EQ(ReadAll(file()), before);
    }
    const char c = 1;
    (void)!write(done[1], &c, 1);
    int status = 0;
    waitpid(first, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    // Once the first game is gone, the next run writes again.
    PlayerPrefs::SetDataDirectory(fs::temp_directory_path());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 1), 0);
    PlayerPrefs::SetInt("SoundOn", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", 0), 1);
}

TEST_F(PrefsStore, AnEarlierCorruptCopyIsNeverOverwritten) {
    WriteAll(file(), "first damage");
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    WriteAll(file(), "second damage");
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    std::vector<std::string> texts;
    for (const auto& p : CorruptFiles()) texts.push_back(ReadAll(p));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first damage", "second damage"}));
}

// A real crash: a child process keeps writing and is killed at an arbitrary moment.
// Whatever moment it was, the next run reads a whole file: the old value or the new one.
TEST_F(PrefsStore, KilledWhileWritingLeavesOldOrNewNeverTorn) {
    PlayerPrefs::SetString("android_config", std::string(4000, 'c'));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            PlayerPrefs::Reload();
            for (int i = 1;; ++i) {
                PlayerPrefs::SetInt("counter", i);
                if (i == 3 + round) {
                    const char b = 1;
                    (void)!write(ready[1], &b, 1);
                }
            }
        }
        close(ready[1]);
        char b = 0;
        ASSERT_EQ(read(ready[0], &b, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(ready[0]);

        engine::LogCapture log;
        Restart();
        EXPECT_GE(PlayerPrefs::GetInt("counter"), 3 + round);
        EXPECT_EQ(PlayerPrefs::GetString("android_config"), std::string(4000, 'c'));
        EXPECT_TRUE(CorruptFiles().empty());
        EXPECT_EQ(log.Count("prefs.json"), 0u);
    }
}

TEST(PrefsDefaults, DataDirectoryFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(PlayerPrefs::DefaultDataDirectory(), fs::path("/srv/data/ruinbox"));
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(PlayerPrefs::DefaultDataDirectory(), fs::path("/home/player/.local/share/ruinbox"));
    setenv("HOME", savedHome.c_str(), 1);
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
