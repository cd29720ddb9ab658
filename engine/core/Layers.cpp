/*
 * Keeps one process-wide table of 32 names, indexed by layer number, and answers name, number and
 * mask queries from it. The first lookup by name or number fills the table from the settings file;
 * a later Load call rebuilds it from scratch. Nothing here locks the table, so Load must not
 * overlap with lookups on another thread.
 */
#include "engine/core/Layers.h"

#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {
struct Table {
    std::array<std::string, 32> names;
    bool loaded = false;
    Table() { names[0] = "Default"; }
};
Table& Get() {
    static Table t;
    return t;
}
void EnsureLoaded() {
    if (!Get().loaded) Layers::Load();
}
}  // namespace

bool Layers::Load() {
    Table& t = Get();
    // Set before anything can fail, so a missing or bad file is not tried again on every lookup.
    t.loaded = true;
    t.names = {};
    t.names[0] = "Default";
    auto file = Resources::Resolve("Settings/layers", ".json");
    if (!file) return false;
    std::string error;
    auto parsed = JsonReader::ReadFile(*file, error);
    if (!parsed) {
        Log::Error("{}", error);
        return false;
    }
    nlohmann::json& j = *parsed;
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_object()) {
        Log::Error("{}: expected {{\"layers\": {{\"name\": number, ...}}}}", file->string());
        return false;
    }
    bool ok = true;
    for (auto& [name, value] : j["layers"].items()) {
        if (name.empty()) {  // a layer without a name could never be asked for, and would hide "Default"
            Log::Error("{}: a layer needs a name", file->string());
            ok = false;
            continue;
        }
        if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 31) {
            Log::Error("{}: layer '{}': expected a number from 0 to 31", file->string(), name);
            ok = false;
            continue;
        }
        // When two names claim one number, the one visited later stays; an entry numbered 0
        // replaces "Default".
        t.names[value.get<int>()] = name;
    }
    return ok;
}

int Layers::NameToLayer(std::string_view name) {
    EnsureLoaded();
    // Unused slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const auto& n = Get().names;
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    EnsureLoaded();
    return layer >= 0 && layer < 32 ? Get().names[layer] : std::string();
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    for (auto n : names) m |= MaskOf(NameToLayer(n));
    return m;
}

}  // namespace engine
