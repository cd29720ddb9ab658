// A shader name plus named properties (floats, colours/vectors, textures) and a render
// queue. Game code sets properties by the names the shaders use ("_Color", "_MainTex",
// "_EmissionColor", "_TintColor", "_SliceRange", ...); a name a shader does not use is kept
// and simply has no effect.
//
//   auto mat = Material::Load("Materials/Rock");        // content/Materials/Rock.json, shared
//   renderer->material()->SetFloat("_SliceRange", 7.2f); // per-renderer copy (see MeshRenderer)
//
// File form:
//   { "shader": "Standard", "queue": "opaque" | "alpha" | "additive", "doubleSided": false,
//     "properties": { "_Color": "#c0b090", "_MainTex": "texture:rock?seed=2",
//                     "_Glossiness": 0.3, "_MainTex_ST": [2, 1, 0, 0] } }
// A number is a float, an array of 3-4 numbers or "#rrggbb[aa]" a colour/vector (linear),
// any other string a texture path or recipe. Back faces are culled unless the material is
// double-sided; a file's blended material (alpha, additive) is double-sided unless it says
// otherwise, since particles, trails and rings are seen from both sides. A closed blended
// shape (a planet's shell) says "doubleSided": false, or its far side paints over its near
// side wherever nothing opaque stands between them.
//
// Shaders: "Standard" (lit: _Color _MainTex _MainTex_ST _EmissionColor _Glossiness _RimColor
// _SliceRange _SliceColor), "Unlit" (_Color _MainTex _EmissionColor), "Particle" (vertex
// colour x _TintColor x _MainTex x _Intensity), "Sky" (procedural space: _Color _NebulaColor1
// _NebulaColor2 _NebulaStrength _StarDensity _StarBrightness _Seed).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class RenderQueue { Opaque, AlphaBlend, Additive };

class Material {
public:
    explicit Material(std::string shader = "Standard");
    // A copy with the same shader, queue and properties (textures are shared).
    std::shared_ptr<Material> Clone() const;

    std::string shader;
    RenderQueue queue = RenderQueue::Opaque;
    std::string name;
    bool doubleSided = false;

    // Creation order, counted from 1. Drawing groups opaque items by it rather than by
    // address, so every run of a session draws in the same order.
    uint64_t serial() const { return serial_; }

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    void SetColor(const std::string& name, Color c) { vectors_[name] = c.ToVec4(); }
    void SetVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t) { textures_[name] = std::move(t); }
    float GetFloat(const std::string& name, float fallback = 0) const;
    Color GetColor(const std::string& name, Color fallback = Color()) const;
    Vector4 GetVector(const std::string& name, Vector4 fallback = Vector4(0)) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    // "_Color" shortcuts.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Vector4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }

    // Parses the file form above; null with `error` set on a bad file.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& source, std::string& error);
    // content/<path>.json, read once and shared; null (logged once) when missing or bad.
    static std::shared_ptr<Material> Load(std::string_view path);
    static void ClearCache();

private:
    uint64_t serial_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

struct MaterialRef {
    MaterialRef() = default;
    explicit MaterialRef(std::string p) : path(std::move(p)) {}
    explicit MaterialRef(std::shared_ptr<Material> m) : cached_(std::move(m)), resolved_(true) {}
    std::string path;
    const std::shared_ptr<Material>& Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    mutable std::shared_ptr<Material> cached_;
    mutable bool resolved_ = false;
};

template <>
struct FieldCodec<MaterialRef> {
    static constexpr const char* kType = "material path";
    static bool Read(const nlohmann::json& j, MaterialRef& out, std::string& error);
};

}  // namespace engine
