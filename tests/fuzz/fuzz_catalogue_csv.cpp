// Fuzzes the catalogue reader with arbitrary table text: it must never crash, hang or
// read out of bounds, and every record must come from a row of the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/shell/CsvTable.h"
#include "game/shell/GameDataMgr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CsvTable table = CsvTable::Parse(text, "fuzz");
    const auto planets = GameDataMgr::ParseDataPlanet(text, "fuzz");
    const auto weapons = GameDataMgr::ParseDataWeapon(text, "fuzz");
    if (planets.size() != table.rows.size() || weapons.size() != table.rows.size()) std::abort();
    size_t cellBytes = 0;
    for (const auto& r : table.rows) {
        if (r.row < 2 || r.line < 1) std::abort();
        for (const auto& c : r.cells) cellBytes += c.size();
    }
    if (cellBytes > size) std::abort();  // a cell never holds more than the text it came from
    return 0;
}
