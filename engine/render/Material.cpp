/*
 * Turns JSON material descriptions into Material objects and hands out shared copies by path. Load
 * looks in a process-wide map first, and on a miss resolves and reads the file, parses it and
 * passes the result to FromJson, which checks each key and fills the property maps. MaterialRef
 * sits on top: decoding one from JSON only checks and stores the path, and the first Get does the
 * loading. Since loaded materials are shared, a change made through one holder shows for the
 * others unless it is made on a Clone.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <unordered_map>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Recipe.h"

namespace engine {

namespace {
std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
    // Built on first use, so a Load during static initialisation still finds a constructed map.
    // The map has no lock: callers must not run Load or ClearCache concurrently.
    static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}
std::atomic<uint64_t> materialsMade{0};
}  // namespace

// Pre-increment makes the first serial 1, and the atomic counter keeps serials unique even if
// materials are made on several threads.
Material::Material(std::string s) : shader(std::move(s)), serial_(++materialsMade) {}

std::shared_ptr<Material> Material::Clone() const {
    // Going through the constructor gives the copy its own serial. The rest is copied by hand, so
    // a new field in Material must be added here too. The copy never enters the cache.
    auto m = std::make_shared<Material>(shader);
    m->queue = queue;
    m->name = name + " (Instance)";
    m->doubleSided = doubleSided;
    m->floats_ = floats_;
    m->vectors_ = vectors_;
    m->textures_ = textures_;
    return m;
}

float Material::GetFloat(const std::string& n, float fallback) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? fallback : it->second;
}
Color Material::GetColor(const std::string& n, Color fallback) const {
    auto it = vectors_.find(n);
    // Colours and vectors share one map, so this also reads a value stored with SetVector, with x,
    // y, z, w as the four channels.
    return it == vectors_.end() ? fallback : Color(it->second.x, it->second.y, it->second.z, it->second.w);
}
Vector4 Material::GetVector(const std::string& n, Vector4 fallback) const {
    auto it = vectors_.find(n);
    return it == vectors_.end() ? fallback : it->second;
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : it->second;
}
bool Material::HasProperty(const std::string& n) const {
    return floats_.count(n) || vectors_.count(n) || textures_.count(n);
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& source, std::string& error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<Material> {
        error = source + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) return fail("expected an object");
    auto m = std::make_shared<Material>();
    m->name = source;
    for (const auto& [key, value] : j.items()) {
        if (key == "shader") {
            if (!value.is_string()) return fail("'shader': expected a string");
            m->shader = value.get<std::string>();
        } else if (key == "queue") {
            // A non-string value becomes empty text and so ends in the same error as an unknown
            // queue name.
            const std::string q = value.is_string() ? value.get<std::string>() : "";
            if (q == "opaque") m->queue = RenderQueue::Opaque;
            else if (q == "alpha") m->queue = RenderQueue::AlphaBlend;
            else if (q == "additive") m->queue = RenderQueue::Additive;
            else return fail("'queue': expected \"opaque\", \"alpha\" or \"additive\"");
        } else if (key == "doubleSided") {
            if (!value.is_boolean()) return fail("'doubleSided': expected true or false");
            m->doubleSided = value.get<bool>();
        } else if (key == "properties") {
            if (!value.is_object()) return fail("'properties': expected an object");
            for (const auto& [prop, v] : value.items()) {
                std::string e;
                if (v.is_number()) {
                    float f = 0;
                    if (!FieldCodec<float>::Read(v, f, e)) return fail(JsonReader::Quote(prop) + ": " + e);
                    m->SetFloat(prop, f);
                } else if (v.is_array() || (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '#')) {
                    // The '#' test must precede the plain string branch, or "#c0b090" would be
                    // looked up as a texture.
                    Color c;
                    if (!FieldCodec<Color>::Read(v, c, e)) return fail(JsonReader::Quote(prop) + ": " + e);
                    m->SetColor(prop, c);
                } else if (v.is_string()) {
                    const std::string path = v.get<std::string>();
                    auto tex = Texture::Load(path);
                    if (!tex) return fail(JsonReader::Quote(prop) + ": no texture " + JsonReader::Quote(path));
                    m->SetTexture(prop, tex);
                } else {
                    return fail(JsonReader::Quote(prop) + ": expected a number, a colour or a texture");
                }
            }
        } else {
            return fail("unknown key " + JsonReader::Quote(key));
        }
    }
    // Decided after the loop because the queue must be known, whatever order the keys come in.
    // With "additive" and no "doubleSided" key the result is true; with "opaque" it is false.
    if (!j.contains("doubleSided")) m->doubleSided = m->queue != RenderQueue::Opaque;
    return m;
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
    const std::string key(path);
    // The key is the path exactly as given, so two spellings of one file give two materials.
    // Failures are not stored, and a later call tries the file again.
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto file = Resources::Resolve(path, ".json");
    if (!file) return nullptr;
    auto text = Resources::ReadFile(*file);
    if (!text) return nullptr;
    std::string error;
    auto j = JsonReader::Parse(*text, file->string(), error);
    auto m = j ? FromJson(*j, key, error) : nullptr;
    if (!m) {
        Log::WarnOnce("material:" + key, "material '{}': {}", key, error);
        return nullptr;
    }
    m->name = key;
    Cache()[key] = m;
    return m;
}

// Drops only the map's references. Existing holders keep their material, while the next Load of
// that path builds a separate object.
void Material::ClearCache() { Cache().clear(); }

const std::shared_ptr<Material>& MaterialRef::Get() const {
    if (!resolved_) {
        // Set before loading so that a failed load is remembered as null and not retried on every
        // Get. Changing path after this point has no effect.
        resolved_ = true;
        if (!path.empty()) cached_ = Material::Load(path);
    }
    return cached_;
}

bool FieldCodec<MaterialRef>::Read(const nlohmann::json& j, MaterialRef& out, std::string& error) {
    if (j.is_null()) return out = MaterialRef(), true;
    if (!j.is_string()) return error = "expected a material path", false;
    const std::string s = j.get<std::string>();
    // An empty string passes and means no material, like null. On an error, out keeps its earlier
    // value.
    if (!s.empty() && !Resources::IsSafeRelativePath(s))
        return error = "material path " + JsonReader::Quote(s) + " must stay inside the content folder", false;
    out = MaterialRef(s);
    return true;
}

}  // namespace engine
