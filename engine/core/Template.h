// Object templates: a JSON file under the content folder describing one object tree,
// parsed once into prototype objects and cloned by World::Instantiate.
//
//   { "name": "Asteroid1", "layer": "asteroid", "tag": "debris", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "SphereCollider", "radius": 0.45 } ],
//     "children": [ { "name": "model", ... }, { "template": "Effects/Trail", "name": "trail" } ] }
//
// A child written as {"template": path} is a copy of that template (its name, pose and
// "active" may be overridden). Errors name the file and the object, component and field.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

class Template {
public:
    // Parses a template from JSON; null with `error` filled when anything is wrong.
    static std::shared_ptr<Template> Parse(const nlohmann::json& j, const std::string& source, std::string& error);
    static std::shared_ptr<Template> ParseText(std::string_view text, const std::string& source, std::string& error);
    // The template at a content path, parsed on first use and cached. Null (logged once)
    // when it is missing or bad; a later call tries again.
    static const Template* Load(std::string_view path);
    // Drops the cache (tests that write templates).
    static void ClearCache();

    const GameObject& root() const { return *objects_.front(); }
    GameObject& root() { return *objects_.front(); }
    const std::string& path() const { return path_; }

    // A template made in code: a root prototype to fill, then AddObject for children.
    static std::shared_ptr<Template> Create(std::string rootName, std::string path = {});
    // Adds an object to the prototype tree under `parent` (code-made templates).
    GameObject* AddObject(std::string name, GameObject* parent);

private:
    friend struct TemplateParser;
    std::string path_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // root first
};

// A field that names a template; resolved on first use.
struct TemplateRef {
    TemplateRef() = default;
    explicit TemplateRef(std::string p) : path(std::move(p)) {}
    std::string path;
    const Template* Get() const {
        if (!cached_ && !path.empty()) cached_ = Template::Load(path);
        return cached_;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const TemplateRef& o) const { return path == o.path; }

private:
    mutable const Template* cached_ = nullptr;
};

template <>
struct FieldCodec<TemplateRef> {
    static constexpr const char* kType = "template path";
    static bool Read(const nlohmann::json& j, TemplateRef& out, std::string& error);
};

// A scene file: settings and root objects (content/Scenes/<name>.json):
//   { "settings": { "gravity": [0, -9.81, 0], "ambientColor": [r, g, b], "skyMaterial": "...",
//                   "fixedStep": 0.02, ... }, "objects": [ {object or {"template": ...}}, ... ] }
struct SceneAsset {
    SceneSettings settings;
    std::vector<std::shared_ptr<Template>> roots;
    static std::unique_ptr<SceneAsset> Load(const std::string& name, std::string& error);
    static std::unique_ptr<SceneAsset> ParseText(std::string_view text, const std::string& source, std::string& error);
};

}  // namespace engine
