/*
 * Looks up values in JSON files that are parsed on first use and kept in a shared cache. String
 * and Number both go through Find, which walks a dotted key inside the object File returns. The
 * fallback covers an absent key and a wrong type alike.
 */
#include "engine/platform/Settings.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

std::map<std::string, nlohmann::json, std::less<>>& Cache() {
    static std::map<std::string, nlohmann::json, std::less<>> cache;
    return cache;
}

// The returned reference lives in a map node, so loading other files leaves it valid, but Reload
// ends it. A failed load is cached as an empty object, so the file is not tried again until
// Reload.
const nlohmann::json& File(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    nlohmann::json j = nlohmann::json::object();
    const std::string path = "Settings/" + std::string(name);
    if (auto file = Resources::Resolve(path, ".json")) {
        std::string error;
        auto parsed = JsonReader::ReadFile(*file, error);
        if (parsed && parsed->is_object()) {
            j = std::move(*parsed);
        } else {
            if (parsed) error = file->string() + ": not a JSON object";
            Log::WarnOnce("settings:" + path, "{}; using built-in settings", error);
        }
    }
    return cache.emplace(std::string(name), std::move(j)).first->second;
}

// Takes one dotted part per turn: "units.android.banner" visits units, android, then banner. An
// empty key returns the whole file's object.
const nlohmann::json* Find(std::string_view file, std::string_view key) {
    const nlohmann::json* node = &File(file);
    while (!key.empty()) {
        const size_t dot = key.find('.');
        const std::string part(key.substr(0, dot));
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        key = dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
    }
    return node;
}

}  // namespace

std::string Settings::String(std::string_view file, std::string_view key, const char* envOverride,
                             std::string_view fallback) {
    if (envOverride) {
        // Checked first, so a set variable wins without the file being read.
        if (const char* env = std::getenv(envOverride); env && *env) return env;
    }
    const nlohmann::json* v = Find(file, key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

double Settings::Number(std::string_view file, std::string_view key, double fallback) {
    const nlohmann::json* v = Find(file, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

void Settings::Reload() { Cache().clear(); }

}  // namespace engine
