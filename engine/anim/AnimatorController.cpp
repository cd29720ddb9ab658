/*
 * Builds animator controllers from JSON, either from files by path or from layers written inline
 * on a component. AnimatorController::Parse accepts a list of layers or a single layer's states at
 * the top level, and ParseLayer reads each layer's clips through AnimationClip::Parse. Load adds
 * file reading and a cache keyed by path, so animators that name the same path share one read-only
 * controller. The FieldCodec readers connect both forms to component fields: a path is just stored
 * for a later Load, while inline layers are parsed at once.
 */
#include "engine/anim/AnimatorController.h"

#include <map>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// The caller sets a fallback layer name first, which an absent "name" leaves in place. Messages
// say which state failed, and the caller adds the source.
bool ParseLayer(const nlohmann::json& j, AnimatorLayer& layer, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) return error = "\"name\": expected a string", false;
        layer.name = n->get<std::string>();
    }
    auto states = j.find("states");
    if (states == j.end() || !states->is_array()) return error = "\"states\": expected a list", false;
    for (size_t i = 0; i < states->size(); ++i) {
        AnimationClip clip;
        if (!AnimationClip::Parse((*states)[i], clip, error)) return error = "state " + std::to_string(i) + ": " + error, false;
        if (clip.name.empty()) return error = "state " + std::to_string(i) + ": missing \"name\"", false;
        // FindState returns the first match, so a second state of the same name could never be
        // played.
        if (layer.FindState(clip.name) >= 0) return error = "two states named " + JsonReader::Quote(clip.name), false;
        layer.states.push_back(std::move(clip));
    }
    // The first state is the default. A layer without states gets -1, which the animator takes as
    // playing nothing.
    layer.defaultState = layer.states.empty() ? -1 : 0;
    if (auto d = j.find("default"); d != j.end()) {
        if (!d->is_string()) return error = "\"default\": expected a state name", false;
        // Looked up after the states have been read, since it is stored as an index into them.
        layer.defaultState = layer.FindState(d->get<std::string>());
        if (layer.defaultState < 0) return error = "\"default\": no state named " + JsonReader::Quote(d->get<std::string>()), false;
    }
    return true;
}

// Built on first use. std::less<> lets Load search with a string_view without making a string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    return cache;
}

}  // namespace

int AnimatorLayer::FindState(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

// Returns null with `error` set on any failure, so a controller with one bad layer is refused as a
// whole. When both "layers" and "states" are present, "layers" is used.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const nlohmann::json& j, const std::string& source,
                                                                    std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    if (!j.is_object()) return error = source + ": expected an object with \"layers\" or \"states\"", nullptr;
    if (auto layers = j.find("layers"); layers != j.end()) {
        if (!layers->is_array()) return error = source + ": \"layers\": expected a list", nullptr;
        for (size_t i = 0; i < layers->size(); ++i) {
            AnimatorLayer layer;
            // Set before parsing so that the layer has a name in error messages too.
            layer.name = i == 0 ? "Base Layer" : "Layer " + std::to_string(i);
            if (!ParseLayer((*layers)[i], layer, error)) {
                error = source + ": layer " + std::to_string(i) + " (" + JsonReader::Quote(layer.name) + "): " + error;
                return nullptr;
            }
            c->layers.push_back(std::move(layer));
        }
    } else if (j.contains("states")) {
        AnimatorLayer layer;
        layer.name = "Base Layer";
        if (!ParseLayer(j, layer, error)) return error = source + ": " + error, nullptr;
        c->layers.push_back(std::move(layer));
    } else {
        return error = source + ": expected \"layers\" or \"states\"", nullptr;
    }
    return c;
}

// The cache key is the path as given, not the resolved file, so two spellings of one file are
// loaded separately. Failures are not cached, and a later call tries the file again.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string error;
    auto file = Resources::Resolve(path, ".json", &error);
    if (!file) return nullptr;  // Resolve has logged the refusal or the miss
    auto text = Resources::ReadFile(*file);
    if (!text) {
        Log::WarnOnce("animator:" + std::string(path), "animator controller '{}' cannot be read", path);
        return nullptr;
    }
    std::shared_ptr<const AnimatorController> c;
    if (auto j = JsonReader::Parse(*text, file->string(), error)) c = Parse(*j, file->string(), error);
    if (!c) {
        // The error text is part of the key, so the same path warns again if it later fails for a
        // different reason.
        Log::WarnOnce("animator:" + std::string(path) + error, "{}", error);
        return nullptr;
    }
    cache.emplace(std::string(path), c);
    return c;
}

// Drops the cache's own references. Animators that have already resolved keep their controller
// alive and go on using it, while the next Load of a path reads its file again.
void AnimatorController::ClearCache() { Cache().clear(); }

bool FieldCodec<AnimatorControllerRef>::Read(const nlohmann::json& j, AnimatorControllerRef& out, std::string& error) {
    if (!j.is_string()) return error = "expected a path to an animator controller", false;
    const std::string p = j.get<std::string>();
    // An empty path is accepted and means no controller.
    if (!p.empty() && !Resources::IsSafeRelativePath(p)) return error = JsonReader::Quote(p) + " leaves the content folder", false;
    out.path = p;
    return true;
}

bool FieldCodec<InlineAnimatorLayers>::Read(const nlohmann::json& j, InlineAnimatorLayers& out, std::string& error) {
    if (!j.is_array()) return error = "expected a list of layers", false;
    // Wraps the list in an object so that Parse can be reused. The result bypasses the cache and
    // belongs to this field's value.
    auto c = AnimatorController::Parse(nlohmann::json{{"layers", j}}, "layers", error);
    if (!c) return false;
    out.controller = std::move(c);
    return true;
}

}  // namespace engine
