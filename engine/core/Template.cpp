/*
 * Turns JSON into trees of prototype objects, and scene files into settings plus one such tree per
 * root object. Load answers from a cache keyed by content path; on a miss the file's text goes
 * through ParseText and Parse to a TemplateParser, which walks the JSON depth-first and adds
 * objects to the Template it fills. An object that names another template comes back into Load, so
 * loading is recursive, and the Loading set stops cycles. Errors travel as a false or null result
 * with the message in a string, and the first one discards the whole tree.
 */
#include "engine/core/Template.h"

#include <set>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
// Only Load adds entries, and only for templates that parsed. The cache owns them, so the raw
// pointers Load hands out last no longer than their entry.
std::unordered_map<std::string, std::shared_ptr<Template>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Template>> cache;
    return cache;
}
// Templates being loaded right now, to refuse a template that contains itself.
std::set<std::string>& Loading() {
    // Holds content paths, the same strings the "template" key uses: while A loads B the set is
    // {A, B}, and a reference to A inside B is refused.
    static std::set<std::string> loading;
    return loading;
}

// Joins the names with '/', so {"Ship", "Gun"} reads "Ship/Gun". The list is still empty when the
// root itself is not a JSON object, and then "(root)" is shown.
std::string Describe(const std::vector<std::string>& path) {
    std::string s;
    for (const auto& p : path) s += (s.empty() ? "" : "/") + p;
    return s.empty() ? "(root)" : s;
}
}  // namespace

struct TemplateParser {
    Template& out;
    std::string source;
    std::string error;
    // Names from the root down to the object being parsed, for error messages. ParseObject pops
    // its name only on success; after a failure the parser is not used again.
    std::vector<std::string> objectPath;

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& what) {
        error = source + ": object '" + Describe(objectPath) + "': " + what;
        return false;
    }

    // A missing key counts as success and leaves value as it was, so callers pass in the current
    // value and get back either that or the override.
    template <class T>
    bool ReadOptional(const nlohmann::json& j, const char* key, T& value) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        std::string e;
        if (!FieldCodec<T>::Read(*it, value, e)) return Fail(std::string("'") + key + "': " + e);
        return true;
    }

    // Runs on new objects and on template copies alike; whatever the JSON leaves out keeps the
    // object's present value, which for a copy is the prototype's.
    bool ReadCommon(const nlohmann::json& j, GameObject& obj) {
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return Fail("'name': expected a string");
            obj.name = it->get<std::string>();
        }
        bool active = obj.activeSelf();
        if (!ReadOptional(j, "active", active)) return false;
        obj.activeSelf_ = active;
        if (!ReadOptional(j, "tag", obj.tag)) return false;
        if (auto it = j.find("layer"); it != j.end()) {
            if (it->is_string()) {
                // A negative result means the name is unknown.
                const int layer = Layers::NameToLayer(it->get<std::string>());
                if (layer < 0) return Fail("'layer': no layer named '" + it->get<std::string>() + "'");
                obj.layer = layer;
            } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32) {
                obj.layer = it->get<int>();
            } else {
                return Fail("'layer': expected a layer name or a number from 0 to 31");
            }
        }
        Transform& t = obj.transform();
        Vector3 p = t.localPosition();
        Quaternion r = t.localRotation();
        Vector3 s = t.localScale();
        if (!ReadOptional(j, "position", p) || !ReadOptional(j, "rotation", r)) return false;
        // A single number means uniform scale: 2 becomes (2, 2, 2). A list goes to the Vector3
        // codec instead.
        if (auto it = j.find("scale"); it != j.end() && it->is_number()) {
            float u = 1;
            if (!ReadOptional(j, "scale", u)) return false;
            s = Vector3(u);
        } else if (!ReadOptional(j, "scale", s)) {
            return false;
        }
        // Set only after all three were read, so a bad value leaves the old pose whole.
        t.SetLocalPosition(p);
        t.SetLocalRotation(r);
        t.SetLocalScale(s);
        return true;
    }

    bool ReadComponents(const nlohmann::json& j, GameObject& obj) {
        auto it = j.find("components");
        if (it == j.end()) return true;
        if (!it->is_array()) return Fail("'components': expected a list");
        for (const auto& cj : *it) {
            if (!cj.is_object()) return Fail("'components': expected objects in the list");
            auto typeIt = cj.find("type");
            if (typeIt == cj.end() || !typeIt->is_string()) return Fail("component without a \"type\"");
            const std::string typeName = typeIt->get<std::string>();
            const ComponentType* type = ComponentRegistry::Get().Find(typeName);
            // A registered type without a create function is refused in the same way as an unknown
            // name.
            if (!type || !type->create) return Fail("unknown component type '" + typeName + "'");
            // Owned here until AddComponent takes it, so a bad field further down frees it.
            std::unique_ptr<Component> c = type->create();
            for (auto& [key, value] : cj.items()) {
                if (key == "type") continue;
                // Handled before the field lookup, since it is set on the component itself and not
                // through the type's fields.
                if (key == "enabled") {
                    if (!value.is_boolean()) return Fail("component '" + typeName + "': 'enabled': expected true or false");
                    c->enabled_ = value.get<bool>();
                    continue;
                }
                // An unknown key is an error, so a misspelt field name stops the load instead of
                // quietly leaving the default in place.
                const FieldInfo* f = type->FindField(key);
                if (!f) return Fail("component '" + typeName + "': no field named '" + key + "'");
                std::string e;
                if (!f->set(*c, value, e)) return Fail("component '" + typeName + "': field '" + key + "': " + e);
            }
            // Added only once its fields are set, so the object never holds a half-read component.
            obj.AddComponent(std::move(c));
        }
        return true;
    }

    // Parses one object (and its subtree) under `parent` (null for the root).
    bool ParseObject(const nlohmann::json& j, GameObject* parent) {
        // This object is not on objectPath yet, so the message names its parent.
        if (!j.is_object()) return Fail("expected an object");
        // The name is wanted before ReadCommon so that errors can show it. One of the wrong type
        // falls back to "GameObject" here and is left for ReadCommon to report.
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();
        objectPath.push_back(name);

        GameObject* obj = nullptr;
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) return Fail("'template': expected a template path");
            const std::string path = it->get<std::string>();
            if (Loading().count(path)) return Fail("'template': '" + path + "' contains itself");
            // May parse another file with a parser of its own. The result belongs to the cache and
            // is only read here.
            const Template* nested = Template::Load(path);
            if (!nested) return Fail("'template': cannot load '" + path + "'");
            // A deep copy inside this tree, so the overrides below never reach the cached
            // template.
            obj = CopyPrototype(nested->root(), parent);
            for (const char* key : {"components", "children"})
                if (j.contains(key)) return Fail(std::string("'") + key + "' cannot be added to a template copy");
        } else {
            obj = out.AddObject(name, parent);
            if (!ReadComponents(j, *obj)) return false;
        }
        // Comes after the copy, so keys written beside "template" win over the prototype's values.
        if (!ReadCommon(j, *obj)) return false;

        // Only a plain object gets here with this key; a template copy that has it was refused
        // above.
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return Fail("'children': expected a list");
            for (const auto& cj : *it)
                if (!ParseObject(cj, obj)) return false;
        }
        objectPath.pop_back();
        return true;
    }

    // Copies src and its subtree into out, depth-first, keeping local poses. A component for which
    // Clone gives no copy is left out without an error.
    GameObject* CopyPrototype(const GameObject& src, GameObject* parent) {
        GameObject* obj = out.AddObject(src.name, parent);
        obj->tag = src.tag;
        obj->layer = src.layer;
        obj->activeSelf_ = src.activeSelf_;
        obj->transform().SetLocalPosition(src.transform().localPosition());
        obj->transform().SetLocalRotation(src.transform().localRotation());
        obj->transform().SetLocalScale(src.transform().localScale());
        for (const auto& c : src.components())
            if (auto copy = ComponentRegistry::Get().Clone(*c)) obj->AddComponent(std::move(copy));
        for (Transform* child : src.transform().children()) CopyPrototype(*child->gameObject(), obj);
        return obj;
    }
};

// The first object added must be the root, because root() returns objects_.front(). Each object is
// allocated on its own, so pointers to it stay valid while the vector grows.
GameObject* Template::AddObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(std::move(name)));
    GameObject* obj = objects_.back().get();
    // Passing false keeps the local values instead of preserving the world pose.
    if (parent) obj->transform().SetParent(&parent->transform(), false);
    return obj;
}

// The source names the text in error messages and serves as the path until Load replaces it with
// the content path. On failure the partly built tree is freed with t.
std::shared_ptr<Template> Template::Parse(const nlohmann::json& j, const std::string& source, std::string& error) {
    auto t = std::make_shared<Template>();
    t->path_ = source;
    TemplateParser parser{*t, source, {}, {}};
    if (!parser.ParseObject(j, nullptr)) {
        error = parser.error;
        return nullptr;
    }
    return t;
}

namespace {
// Leaves out untouched when the text does not parse.
bool ParseJson(std::string_view text, const std::string& source, nlohmann::json& out, std::string& error) {
    auto j = JsonReader::Parse(text, source, error);
    if (!j) return false;
    out = std::move(*j);
    return true;
}
}  // namespace

std::shared_ptr<Template> Template::ParseText(std::string_view text, const std::string& source, std::string& error) {
    nlohmann::json j;
    if (!ParseJson(text, source, j, error)) return nullptr;
    return Parse(j, source, error);
}

std::shared_ptr<Template> Template::Create(std::string rootName, std::string path) {
    auto t = std::make_shared<Template>();
    t->path_ = std::move(path);
    // Added at once, so root() is valid as soon as the caller has the template.
    t->AddObject(std::move(rootName), nullptr);
    return t;
}

const Template* Template::Load(std::string_view pathView) {
    const std::string path(pathView);
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    std::string error;
    auto file = Resources::Resolve(path, ".json", &error);
    if (!file) return nullptr;  // Resolve logged it once
    auto text = Resources::ReadFile(*file);
    if (!text) {
        Log::WarnOnce("template:" + path, "template '{}': cannot be read", path);
        return nullptr;
    }
    // Marked only around the parse, the step that can come back to Load for a nested template. The
    // mark is taken off before the result is checked, so a path that failed is not mistaken for a
    // cycle next time.
    Loading().insert(path);
    auto t = ParseText(*text, file->string(), error);
    Loading().erase(path);
    if (!t) {
        // The message is part of the key, so a file that fails in a new way after an edit is
        // logged again.
        Log::WarnOnce("template:" + path + error, "{}", error);
        return nullptr;
    }
    // Until here the path was that of the file, for error messages; from now on it is the content
    // path the caller asked for.
    t->path_ = path;
    return (cache[path] = std::move(t)).get();
}

// Destroys the cached templates, so pointers from Load, including one a TemplateRef has kept, must
// not be used afterwards.
void Template::ClearCache() { Cache().clear(); }

// Stores the path only; the template itself is loaded at the first Get. JSON null gives an empty
// reference. The comma form sets the message and then yields false.
bool FieldCodec<TemplateRef>::Read(const nlohmann::json& j, TemplateRef& out, std::string& error) {
    if (j.is_null()) {
        out = TemplateRef{};
        return true;
    }
    if (!j.is_string()) return error = "expected a template path", false;
    const std::string p = j.get<std::string>();
    if (!p.empty() && !Resources::IsSafeRelativePath(p)) return error = "'" + p + "' leaves the content folder", false;
    out = TemplateRef{p};
    return true;
}

std::unique_ptr<SceneAsset> SceneAsset::ParseText(std::string_view text, const std::string& source, std::string& error) {
    nlohmann::json j;
    if (!ParseJson(text, source, j, error)) return nullptr;
    if (!j.is_object()) return error = source + ": expected an object with \"settings\" and \"objects\"", nullptr;
    auto scene = std::make_unique<SceneAsset>();
    if (auto it = j.find("settings"); it != j.end()) {
        if (!it->is_object()) return error = source + ": 'settings': expected an object", nullptr;
        SceneSettings& s = scene->settings;
        // Each value is read straight into s and its range is checked afterwards: a fixedStep of
        // 0.5 reads well, then fails the check with its own message. A bad value drops the whole
        // scene, so it never reaches a world. Unknown keys are kept as raw JSON in extra.
        for (auto& [key, value] : it->items()) {
            std::string e;
            bool ok = true;
            // Ranges a playable scene stays far inside: a step below a millisecond would
            // stall every frame, gravity beyond 1000 units/s² throws bodies out of any scene.
            if (key == "gravity")
                ok = FieldCodec<Vector3>::Read(value, s.gravity, e) &&
                     (glm::length(s.gravity) <= 1000.0f || (e = "must be at most 1000 units/s² long", false));
            else if (key == "ambientColor")
                ok = FieldCodec<Color>::Read(value, s.ambientColor, e);
            else if (key == "skyMaterial")
                ok = FieldCodec<std::string>::Read(value, s.skyMaterial, e);
            else if (key == "fixedStep")
                ok = FieldCodec<float>::Read(value, s.fixedStep, e) &&
                     ((s.fixedStep >= 0.001f && s.fixedStep <= 0.1f) || (e = "must be from 0.001 to 0.1 seconds", false));
            else
                s.extra[key] = value;
            if (!ok) return error = source + ": settings '" + key + "': " + e, nullptr;
        }
    }
    if (auto it = j.find("objects"); it != j.end()) {
        if (!it->is_array()) return error = source + ": 'objects': expected a list", nullptr;
        // Each root becomes a template of its own, which is not put in the cache. One bad object
        // fails the whole scene.
        for (size_t i = 0; i < it->size(); ++i) {
            auto t = Template::Parse((*it)[i], source, error);
            if (!t) return nullptr;
            scene->roots.push_back(std::move(t));
        }
    }
    return scene;
}

// Reads and parses the scene file on every call; only the templates it refers to come from the
// cache.
std::unique_ptr<SceneAsset> SceneAsset::Load(const std::string& name, std::string& error) {
    auto file = Resources::Resolve("Scenes/" + name, ".json", &error);
    if (!file) {
        // The right side is built first, so the new message holds both the scene name and the
        // reason from Resolve.
        error = "scene '" + name + "': " + error;
        return nullptr;
    }
    auto text = Resources::ReadFile(*file);
    if (!text) return error = "scene '" + name + "': cannot be read", nullptr;
    return ParseText(*text, file->string(), error);
}

}  // namespace engine
