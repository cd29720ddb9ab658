// Reading the catalogue tables, well-formed and not, and the tables the game ships.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/WeaponType.h"
#include "game/shell/WeaponUrbivex.h"

namespace {

using Records = std::vector<DataPlanet>;

// Most cases pair one spelling of a table with the records it must give. The text holds real line
// breaks, so each entry is a whole table file in miniature.
struct Case {
    const char* what;
    std::string text;
    Records expected;
};

TEST(CatalogueReader, ReadsWellFormedTables) {
    // Shared by every case that changes only the format. Line ends, column order, quoting or a
    // byte order mark must not alter these two records.
    const Records two{{"Earth", false}, {"Mars", true}};
    const Case cases[] = {
        {"LF", "name,isUnlockByAds\nEarth,False\nMars,True\n", two},
        {"CR LF", "name,isUnlockByAds\r\nEarth,False\r\nMars,True\r\n", two},
        {"no final line break", "name,isUnlockByAds\nEarth,False\nMars,True", two},
        {"blank lines", "name,isUnlockByAds\n\nEarth,False\r\n\r\nMars,True\n\n", two},
        {"byte order mark", "\xEF\xBB\xBFname,isUnlockByAds\nEarth,False\nMars,True\n", two},
        {"bools in any case", "name,isUnlockByAds\nEarth,FALSE\nMars,tRuE\n", two},
        {"columns swapped", "isUnlockByAds,name\nfalse,Earth\ntrue,Mars\n", two},
        {"unknown columns ignored", "id,name,notes,isUnlockByAds\n1,Earth,blue,False\n2,Mars,\"red, dusty\",True\n", two},
        {"quoted cells", "name,isUnlockByAds\n\"Earth\",\"False\"\n\"Mars\",True\n", two},
        {"quotes, commas and line breaks inside quotes",
         "name,isUnlockByAds\n\"The \"\"Blue\"\" One, home\",False\n\"Red\nPlanet\",True\n",
         {{"The \"Blue\" One, home", false}, {"Red\nPlanet", true}}},
        {"a line break inside quotes reads the same in CR LF",
         "name,isUnlockByAds\r\n\"Red\r\nPlanet\",True\r\n", {{"Red\nPlanet", true}}},
        {"empty cells keep defaults", "name,isUnlockByAds\n,True\nMars,\n\"\",\n", {{"", true}, {"Mars", false}, {"", false}}},
        {"names are kept as written", "name,isUnlockByAds\n  Mars  ,  True  \n", {{"  Mars  ", true}}},
        {"header only", "name,isUnlockByAds\n", {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture per case keeps a line logged for one table from counting against the next
        // one.
        engine::LogCapture log;
        EXPECT_EQ(GameDataMgr::ParseDataPlanet(c.text, "dataPlanet"), c.expected);
        // The streamed message is evaluated only when the expectation fails, which is when at
        // least one line exists. Calling front() outside this expectation would read an empty
        // list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

// Each fault is logged naming the resource and the row, and costs at most its own row.
TEST(CatalogueReader, MalformedTablesAreLoggedAndReadOn) {
    // The logged text need not be the whole line, because Count matches on a part of it. One case
    // gives only the resource, row and line.
    struct Bad {
        const char* what;
        std::string text;
        Records expected;
        const char* logged;
    };
    const Bad cases[] = {
        {"unterminated quote", "name,isUnlockByAds\nEarth,False\n\"Mars,True\nVenus,True\n",
         {{"Earth", false}, {"Mars,True", false}, {"Venus", true}},
         "dataCity: row 3 (line 3): a quoted cell is never closed"},
        {"unterminated quote on the last line", "name,isUnlockByAds\nEarth,\"Fal", {{"Earth", false}},
         "dataCity: row 2 (line 2): a quoted cell is never closed"},
        {"too few cells", "name,isUnlockByAds\nEarth\nMars,True\n", {{"Earth", false}, {"Mars", true}},
         "dataCity: row 2 (line 2): 1 cells where the header has 2"},
        {"too many cells", "name,isUnlockByAds\nEarth,True,extra\n", {{"Earth", true}},
         "dataCity: row 2 (line 2): 3 cells where the header has 2"},
        {"not a bool", "name,isUnlockByAds\nEarth,yes\nMars,True\n", {{"Earth", false}, {"Mars", true}},
         "dataCity: row 2 (line 2): isUnlockByAds 'yes' is neither True nor False"},
        {"text after a closing quote", "name,isUnlockByAds\n\"Ear\"th,True\n", {{"Earth", true}},
         "dataCity: row 2 (line 2): text after a closing quote"},
        {"row number after a multi-line cell", "name,isUnlockByAds\n\"A\nB\",True\nC,maybe\n",
         {{"A\nB", true}, {"C", false}}, "dataCity: row 3 (line 4)"},
        {"no name column", "title,isUnlockByAds\nEarth,True\n", {{"", true}}, "dataCity: the header has no column 'name'"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        EXPECT_EQ(GameDataMgr::ParseDataPlanet(c.text, "dataCity"), c.expected);
        // Exactly one match is required, so a message repeated for the same row fails too. Here a
        // failure can also mean that nothing was logged, hence the empty test before front().
        EXPECT_EQ(log.Count(c.logged), 1u) << (log.lines().empty() ? "nothing logged" : log.lines().front());
    }
}

TEST(CatalogueReader, WeaponTablesReadTheSameWay) {
    // The comma inside quotes stays in the name instead of starting a new cell, and the flag is
    // read in any case, just as for planets.
    const auto w = GameDataMgr::ParseDataWeapon("name,isUnlockByAds\n\"Heat, Ray\",false\nBomb,TRUE\n", "dataWeapon");
    EXPECT_EQ(w, (std::vector<DataWeapon>{{"Heat, Ray", false}, {"Bomb", true}}));
}

TEST(ShippedCatalogue, HasEveryEntryAndANewPlayerCanPlayAtOnce) {
    // The constructor itself reads the tables from the current content root, so no load call
    // follows. The checks below therefore depend on the data the game ships.
    GameDataMgr data(nullptr);
    EXPECT_EQ(data.maxPlanet, 9);
    EXPECT_EQ(data.dataPlanets.size(), 9u);
    EXPECT_GE(data.maxCity, 3);
    EXPECT_LE(data.maxCity, 4);
    // These two sizes are asserted because the lists are indexed below. A shorter list must end
    // the test here rather than be read past its end.
    ASSERT_EQ(data.dataWeapons.size(), 15u);
    ASSERT_EQ(data.dataWeaponsCityDestroy.size(), 11u);

    EXPECT_FALSE(data.dataPlanets[0].isUnlockByAds);
    EXPECT_FALSE(data.dataCitys[0].isUnlockByAds);
    // Weapon button i stands for enumeration value i + 1.
    for (WeaponType w : {WeaponType::Laser, WeaponType::Meteorite, WeaponType::Thunder})
        EXPECT_FALSE(data.dataWeapons[static_cast<int>(w) - 1].isUnlockByAds) << static_cast<int>(w);
    // The same shift by one applies to city weapons. None has no entry in the list, so a value
    // must be at least 1 before it is turned into an index.
    for (WeaponUrbivex w : {WeaponUrbivex::Rocket, WeaponUrbivex::Meteroid})
        EXPECT_FALSE(data.dataWeaponsCityDestroy[static_cast<int>(w) - 1].isUnlockByAds) << static_cast<int>(w);

    // Generic because planets and weapons are different record types that share the isUnlockByAds
    // field.
    auto anyLocked = [](const auto& list) {
        for (const auto& e : list)
            if (e.isUnlockByAds) return true;
        return false;
    };
    // Planets and both weapon lists must each keep at least one locked entry. Cities are only
    // required to have their first entry open.
    EXPECT_TRUE(anyLocked(data.dataPlanets));
    EXPECT_TRUE(anyLocked(data.dataWeapons));
    EXPECT_TRUE(anyLocked(data.dataWeaponsCityDestroy));
    for (const auto& p : data.dataPlanets) EXPECT_FALSE(p.name.empty());
    for (const auto& w : data.dataWeapons) EXPECT_FALSE(w.name.empty());
}

TEST(ShippedCatalogue, MissingTablesGiveEmptyLists) {
    const auto saved = engine::Resources::ContentRoot();
    // The content root is shared by the whole process. It has to be changed before GameDataMgr is
    // built, since the tables are read during construction.
    engine::Resources::SetContentRoot(saved / "Tests" / "no-such-folder");
    GameDataMgr data(nullptr);
    // Put back before the first check, so later tests read the real content again. The lists were
    // filled at construction and do not change with it.
    engine::Resources::SetContentRoot(saved);
    EXPECT_EQ(data.maxPlanet, 0);
    EXPECT_EQ(data.maxCity, 0);
    EXPECT_TRUE(data.dataWeapons.empty());
    EXPECT_TRUE(data.dataWeaponsCityDestroy.empty());
}

}  // namespace
