/*
 * Turns four text tables into lists of records and keeps the number of planets and cities beside
 * them. The constructor runs InitData, which loads each resource and hands its text to one of two
 * static parsers. Both parsers share the template ReadRecords, which maps header names to fields
 * and then fills one record per row. The parsers touch no members, so they can be called on plain
 * text without a GameMgr.
 */
#include "game/shell/GameDataMgr.h"

#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "game/shell/CsvTable.h"
#include "game/shell/UltilsFuntion.h"

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Both record kinds have the same two fields; columns are matched by header name.
template <class Record>
std::vector<Record> ReadRecords(std::string_view text, std::string_view source) {
    std::vector<Record> out;
    if (text.empty()) return out;
    const CsvTable table = CsvTable::Parse(text, source);
    enum Field { Unknown, Name, Unlock };
    std::vector<Field> columns;
    bool hasName = false;
    // Builds one Field per header cell, so columns may come in any order. Header names are trimmed
    // but compared with exact case, and unrecognised columns become Unknown and are ignored.
    for (const std::string& h : table.header) {
        const std::string_view name = Trim(h);
        columns.push_back(name == "name" ? Name : name == "isUnlockByAds" ? Unlock : Unknown);
        hasName |= columns.back() == Name;
    }
    if (!hasName && !table.rows.empty())
        engine::Log::Warn("{}: the header has no column 'name'; every entry keeps an empty name", source);
    out.reserve(table.rows.size());
    for (const CsvTable::Row& r : table.rows) {
        Record rec;
        // Stops at the shorter of row and header: a short row keeps defaults for the rest, and
        // surplus cells are dropped.
        for (size_t c = 0; c < r.cells.size() && c < columns.size(); ++c) {
            const std::string& cell = r.cells[c];
            // An empty cell keeps the field's default without a warning.
            if (cell.empty()) continue;
            if (columns[c] == Name) {
                rec.name = cell;
            } else if (columns[c] == Unlock) {
                const std::string_view v = Trim(cell);
                if (EqualsNoCase(v, "true"))
                    rec.isUnlockByAds = true;
                else if (EqualsNoCase(v, "false"))
                    rec.isUnlockByAds = false;
                else
                    engine::Log::Warn("{}: row {} (line {}): isUnlockByAds '{}' is neither True nor False; kept the default",
                                      source, r.row, r.line, cell);
            }
        }
        // Added even when no cell was usable, since callers address entries by position.
        out.push_back(std::move(rec));
    }
    return out;
}

}  // namespace

GameDataMgr::GameDataMgr(GameMgr* gm) : gameMgr(gm) { InitData(); }

void GameDataMgr::InitData() {
    // Each call replaces the lists, so references to earlier entries do not survive another
    // InitData.
    dataPlanets = ParseDataPlanet(UltilsFuntion::LoadTextFile("dataPlanet"), "dataPlanet");
    dataCitys = ParseDataPlanet(UltilsFuntion::LoadTextFile("dataCity"), "dataCity");
    dataWeapons = ParseDataWeapon(UltilsFuntion::LoadTextFile("dataWeapon"), "dataWeapon");
    dataWeaponsCityDestroy =
        ParseDataWeapon(UltilsFuntion::LoadTextFile("dataWeaponCityDestroy"), "dataWeaponCityDestroy");
    // Derived from the lists just read; code that changes a list must update its count too.
    maxPlanet = static_cast<int>(dataPlanets.size());
    maxCity = static_cast<int>(dataCitys.size());
}

std::vector<DataPlanet> GameDataMgr::ParseDataPlanet(std::string_view text, std::string_view source) {
    return ReadRecords<DataPlanet>(text, source);
}

std::vector<DataWeapon> GameDataMgr::ParseDataWeapon(std::string_view text, std::string_view source) {
    return ReadRecords<DataWeapon>(text, source);
}
