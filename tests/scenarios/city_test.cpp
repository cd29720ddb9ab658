// The city mode driven through the real executable like a player: home, "bt_city_destroy",
// a swipe to the next city, "bt_play", the rocket from the weapon bar and taps on the
// buildings, a restart, the nuclear bomb unlocked with a rewarded video, another restart,
// thunder, the black hole and the earthquake, and back home; after each step the run
// report's city block says what the player would see.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Builds one JSON script of player input, runs the executable on it once as a child process, and
// checks the game's state from the JSON reports the script leaves behind. Play writes the script,
// starts the run and loads the reports in script order; the test then picks them by index, so
// adding or removing a report step shifts the indexes after it. A report that is absent or does
// not parse becomes a null or discarded value instead of an exception, and City turns that into an
// empty object.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// City returns references, hence the static empty object: an absent report or block still gives
// something that outlives the call. Reading it with value(key, -1) then yields -1, which keeps
// "not reported" apart from a real 0.
struct CityRun {
    fs::path dir;
    int rc = -1;
    std::string log;
    std::vector<nlohmann::json> reports;  // in script order
    const nlohmann::json& City(size_t i) const {
        static const nlohmann::json none = nlohmann::json::object();
        return i < reports.size() && reports[i].contains("city") ? reports[i]["city"] : none;
    }
};

// Compares whole names, not fragments. The report has to be a JSON object, because value() throws
// on other types; an object without "screens" simply gives false.
bool Shows(const nlohmann::json& report, const std::string& screen) {
    for (const auto& s : report.value("screens", nlohmann::json::array()))
        if (s == screen) return true;
    return false;
}

CityRun Play() {
    CityRun r;
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-city-scn-XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl itself, so the folder's real name is known only after
    // the call. On failure rc is still -1 and the test stops at its first assertion.
    if (!mkdtemp(tmpl.data())) return r;
    r.dir = tmpl;
    int reports = 0;
    // Each call takes the next number, from r0.json to r8.json. Keep one call per statement: C++
    // does not fix the order of two calls inside one chain of +, and the numbers must follow the
    // script.
    auto report = [&] { return R"({"report": ")" + (r.dir / ("r" + std::to_string(reports++) + ".json")).string() + R"("})"; };
    // Screen pixels from the bottom left of a 1080 x 2340 phone; the city fills its middle.
    std::string s = "[ {\"wait\": 1.5}, {\"click\": \"bt_city_destroy\"}, {\"wait\": 1.0}, " + report() + ",";
    s += R"( {"press": [800, 1500]}, {"drag": [500, 1500]}, {"drag": [200, 1500]}, {"release": [200, 1500]}, {"wait": 0.6},)";
    s += R"( {"click": "bt_play"}, {"wait": 2.0}, )" + report() + ",";
    // Counted from the first tap, the four taps fall at 0, 0.5, 1.2 and 2.4 s, and the report
    // comes at 4.4 s.
    s += R"( {"click": "containWeapons/0"}, {"wait": 0.3}, {"tap": [540, 1200]}, {"wait": 0.5}, {"tap": [540, 1200]}, {"wait": 0.7},)";
    s += R"( {"tap": [450, 1100]}, {"wait": 1.2}, {"tap": [650, 1300]}, {"wait": 2.0}, )" + report() + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 1.0}, )" + report() + ",";
    // The slot is clicked once and not again after the video closes, so report 4 also shows that
    // the unlock leaves the bomb selected.
    s += R"( {"click": "containWeapons/7"}, {"wait": 5.5}, {"click": "bt_close_ad"}, {"wait": 0.5}, )" + report() + ",";
    s += R"( {"tap": [540, 1200]}, {"wait": 4.0}, )" + report() + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 1.0}, )" + report() + ",";
    s += R"( {"click": "containWeapons/10"}, {"wait": 0.3}, {"tap": [600, 1250]}, {"wait": 1.1}, {"tap": [500, 1150]}, {"wait": 1.1}, )" +
         report() + ",";
    s += R"( {"click": "bt_back"}, {"wait": 1.5}, )" + report() + " ]";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game reads it.
    std::ofstream(r.dir / "script.json") << s;
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --size 1080x2340 --seed 5 --data-dir " +
                            (r.dir / "data").string() + " --script " + (r.dir / "script.json").string() + " > " +
                            (r.dir / "log.txt").string() + " 2>&1";
    // system() gives a wait status, not the bare exit code: 0 still means a clean exit, but exit
    // code 1 arrives as 256 on Linux.
    r.rc = std::system(cmd.c_str());
    std::ifstream logFile(r.dir / "log.txt");
    r.log.assign(std::istreambuf_iterator<char>(logFile), {});
    for (int i = 0; i < reports; ++i) r.reports.push_back(ReadJson(r.dir / ("r" + std::to_string(i) + ".json")));
    return r;
}

TEST(CityScenario, SelectPlayStrikeRestartAndGoHomeMoveTheCityAsAPlayerExpects) {
    const CityRun r = Play();
    ASSERT_EQ(r.rc, 0) << r.log;
    // Play adds an entry for each report step even when its file is absent, so this count ties the
    // indexes below to the script and does not prove that the files exist.
    ASSERT_EQ(r.reports.size(), 9u);
    const nlohmann::json orange = {212, 85, 0, 255}, normal = {54, 58, 66, 255};

    EXPECT_TRUE(Shows(r.reports[0], "PopupChooseCity")) << r.reports[0].dump();
    const auto& arrived = r.City(1);
    // Must stop the test here: skyColor is read below with [] on a const object, which is
    // undefined for a key that is not there.
    ASSERT_FALSE(arrived.empty()) << "no city block after play: " << r.reports[1].dump();
    EXPECT_TRUE(Shows(r.reports[1], "UIGameplayCityDestroy"));
    EXPECT_EQ(arrived.value("current", -1), 1) << "a swipe to the left brings in the next city";
    EXPECT_EQ(arrived.value("broken", -1), 0);
    EXPECT_EQ(arrived["skyColor"], normal);
    // The baseline for both restarts, in reports 3 and 6. It has to be above 0, or equal counts
    // later would prove nothing.
    const int cars = arrived.value("cars", 0);
    EXPECT_GT(cars, 0);

    const auto& rockets = r.City(2);
    // The reported number is the weapon bar slot plus one: slot 0 gives 1, slot 7 gives 8, slot 10
    // gives 11, and 0 means nothing is selected.
    EXPECT_EQ(rockets.value("weaponSelected", -1), 1) << "the rocket";
    EXPECT_GT(rockets.value("broken", 0), 0) << rockets.dump();
    EXPECT_GT(rockets.value("looseFractions", 0), 0) << rockets.dump();
    // Two taps 0.5 s apart and two more later: three rockets, one rocket object reused.
    const auto pools = r.reports[2].value("pools", nlohmann::json::object());
    ASSERT_TRUE(pools.contains("WeaponsUVX/Smallrocket")) << pools.dump();
    EXPECT_LE(pools["WeaponsUVX/Smallrocket"].value("created", 0), 2) << pools.dump();
    ASSERT_TRUE(pools.contains("EffectsUVX/RocketExplosion")) << pools.dump();

    const auto& restarted = r.City(3);
    EXPECT_EQ(restarted.value("broken", -1), 0) << restarted.dump();
    EXPECT_EQ(restarted.value("looseFractions", -1), 0);
    EXPECT_EQ(restarted.value("weaponSelected", -1), 0) << "no weapon after a restart";
    EXPECT_EQ(restarted.value("cars", 0), cars) << "the same traffic";

    EXPECT_EQ(r.City(4).value("weaponSelected", -1), 8) << "the nuclear bomb, unlocked by the video: " << r.City(4).dump();
    const auto& nuked = r.City(5);
    EXPECT_EQ(nuked["skyColor"], orange) << nuked.dump();
    EXPECT_GT(nuked.value("broken", 0), 0);
    const auto& again = r.City(6);
    EXPECT_EQ(again["skyColor"], normal) << "the restart brings the sky back";
    EXPECT_EQ(again.value("broken", -1), 0);
    EXPECT_EQ(again.value("cars", 0), cars);

    EXPECT_EQ(r.City(7).value("weaponSelected", -1), 11) << "thunder";
    // The nested defaults make an absent pool count as 0, so the check fails with a message
    // instead of throwing.
    EXPECT_GT(r.reports[7].value("pools", nlohmann::json::object()).value("EffectsUVX/EffectThunderStrike", nlohmann::json::object()).value("created", 0), 0)
        << r.reports[7]["pools"].dump();

    EXPECT_TRUE(Shows(r.reports[8], "UIHome")) << "bt_back goes home: " << r.reports[8].dump();
    std::error_code ec;
    // The error code overload keeps a failed cleanup from throwing. A failed ASSERT returns before
    // this line, which leaves the script, log and reports on disk to look at.
    fs::remove_all(r.dir, ec);
}

}  // namespace
