/*
 * Builds a tree of named volume groups from JSON or a built-in default, and turns a group's
 * decibels into a linear gain. Load caches one mutable mixer per path, so a volume changed through
 * SetFloat is seen by everyone who loaded that path. Exposed parameters are aliases that lead
 * SetFloat and GetFloat to a group. GroupGain depends on the parent-first order that Parse
 * enforces.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    auto m = std::make_shared<AudioMixer>();
    m->groups = {{"Master", "", 0}, {"Music", "Master", 0}, {"Sound", "Master", 0}};
    m->exposed = {{"MusicVolume", "Music"}, {"SoundVolume", "Sound"}};
    return m;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(const nlohmann::json& root, const std::string& source, std::string& error) {
    // Returns nullptr so that each check can set the error, prefixed with the source, and leave in
    // one statement.
    auto fail = [&](const std::string& why) {
        error = source + ": " + why;
        return nullptr;
    };
    if (!root.is_object() || !root.contains("mixer")) return fail("not a mixer (no \"mixer\" object)");
    const nlohmann::json& j = root["mixer"];
    if (!j.is_object() || !j.contains("groups") || !j["groups"].is_array()) return fail("\"mixer\": expected \"groups\"");
    auto m = std::make_shared<AudioMixer>();
    for (size_t i = 0; i < j["groups"].size(); ++i) {
        const nlohmann::json& g = j["groups"][i];
        const std::string at = "group " + std::to_string(i);
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) return fail(at + ": missing \"name\"");
        Group group{g["name"].get<std::string>(), "", 0};
        // Lookups go by name and stop at the first match, so a second group of the same name could
        // not be reached.
        if (m->FindGroup(group.name)) return fail(at + ": two groups named " + JsonReader::Quote(group.name));
        if (g.contains("parent")) {
            // The group itself is not in the list yet, so naming itself, a later group or an
            // unknown one fails here; parent loops cannot form.
            if (!g["parent"].is_string() || !m->FindGroup(g["parent"].get<std::string>()))
                return fail(at + ": \"parent\" must name a group listed before it");
            group.parent = g["parent"].get<std::string>();
        }
        if (g.contains("volume")) {
            // The type is tested first because get<float> throws on a non-number. There is no
            // lower limit, as very low values simply mean silence.
            if (!g["volume"].is_number() || !std::isfinite(g["volume"].get<float>()) || g["volume"].get<float>() > kMaxDb)
                return fail(at + ": \"volume\": expected dB, at most 20");
            group.volumeDb = g["volume"].get<float>();
        }
        m->groups.push_back(std::move(group));
    }
    if (j.contains("exposed")) {
        if (!j["exposed"].is_object()) return fail("\"exposed\": expected {parameter: group}");
        for (const auto& [param, group] : j["exposed"].items()) {
            if (!group.is_string() || !m->FindGroup(group.get<std::string>()))
                return fail("exposed " + JsonReader::Quote(param) + ": no group " + JsonReader::Describe(group));
            m->exposed[param] = group.get<std::string>();
        }
    }
    return m;
}

std::shared_ptr<AudioMixer> AudioMixer::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string error;
    auto file = Resources::Resolve(path, ".json", &error);
    if (!file) return nullptr;
    std::shared_ptr<AudioMixer> m;
    // A failed read, bad JSON and a rejected mixer all leave m null with the error filled in, so
    // one warning below serves them all.
    if (auto text = Resources::ReadFile(*file)) {
        if (auto j = JsonReader::Parse(*text, file->string(), error)) m = Parse(*j, file->string(), error);
    } else {
        error = file->string() + ": cannot be read";
    }
    if (!m) {
        Log::WarnOnce("mixer:" + std::string(path), "{}", error);
        return nullptr;
    }
    // Only successes are stored; a bad file is tried again on the next call.
    cache.emplace(std::string(path), m);
    return m;
}

// Mixers still held live on, but a later Load makes a separate object with the file's volumes.
void AudioMixer::ClearCache() { Cache().clear(); }

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    auto it = exposed.find(parameter);
    if (it == exposed.end() || !std::isfinite(dB)) return false;
    // Values above kMaxDb are lowered to it and still count as success.
    for (Group& g : groups)
        if (g.name == it->second) g.volumeDb = std::min(dB, kMaxDb);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    auto it = exposed.find(parameter);
    if (it == exposed.end()) return false;
    const Group* g = FindGroup(it->second);
    if (!g) return false;
    dB = g->volumeDb;
    return true;
}

// The pointer aims into the groups vector, so adding groups can invalidate it.
const AudioMixer::Group* AudioMixer::FindGroup(std::string_view name) const {
    for (const Group& g : groups)
        if (g.name == name) return &g;
    return nullptr;
}

// -20 dB gives 0.1, 0 dB gives 1 and 20 dB gives 10; from -80 dB down the gain is exactly zero.
float AudioMixer::DbToGain(float dB) { return dB <= -80.0f ? 0.0f : std::pow(10.0f, dB / 20.0f); }

float AudioMixer::GroupGain(std::string_view group) const {
    const Group* g = FindGroup(group);
    // An unknown name uses the first group, and a mixer without groups gives a gain of 1.
    if (!g && !groups.empty()) g = &groups.front();
    float gain = 1;
    // Parents are listed before their children, so this walk ends.
    for (int guard = 0; g && guard < 64; ++guard) {
        // Multiplying gains adds decibels: a group at -20 dB under a parent at 20 dB gives 0.1 *
        // 10 = 1. One silent ancestor mutes the whole branch.
        gain *= DbToGain(g->volumeDb);
        g = g->parent.empty() ? nullptr : FindGroup(g->parent);
    }
    // A deep chain of loud groups must not overflow into an infinite gain.
    return std::min(gain, DbToGain(kMaxDb * 2));
}

}  // namespace engine
