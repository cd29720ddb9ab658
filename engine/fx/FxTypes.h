// Value types the effect components share, with their template forms:
//   MinMaxFloat  2.5  or  [1, 3]            (a constant, or random between two)
//   MinMaxColor  "#ff8800" / [1, 0.5, 0]  or  [[1, 0.5, 0], "#ffff00"]   (random between two)
//   Burst        {"time": 0, "count": 30}  or  [0, 30]
// Ribbon building for lines, trails and bolts also lives here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace engine {

class Mesh;

// Small, fast, deterministic random numbers for effects (xorshift).
struct FxRandom {
    uint32_t state = 0x9E3779B9u;
    void Seed(uint32_t s) { state = s ? s : 0x9E3779B9u; }
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Value() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Range(float a, float b) { return a + (b - a) * Value(); }
    // Rejection sampling; inline because spawning calls them per particle.
    Vector3 InsideUnitSphere() {
        for (;;) {
            const Vector3 p(Range(-1, 1), Range(-1, 1), Range(-1, 1));
            if (glm::dot(p, p) <= 1) return p;
        }
    }
    Vector3 OnUnitSphere() {
        for (;;) {
            const Vector3 p = InsideUnitSphere();
            const float l = glm::length(p);
            if (l > 1e-3f) return p / l;
        }
    }
    Vector2 InsideUnitCircle() {
        for (;;) {
            const Vector2 p(Range(-1, 1), Range(-1, 1));
            if (glm::dot(p, p) <= 1) return p;
        }
    }
};

struct MinMaxFloat {
    float min = 1, max = 1;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}
    MinMaxFloat(float a, float b) : min(a), max(b) {}
    float constant() const { return max; }
    void SetConstant(float v) { min = max = v; }
    float Evaluate(FxRandom& r) const { return min == max ? min : r.Range(min, max); }
};

struct MinMaxColor {
    Color min, max;
    MinMaxColor() = default;
    MinMaxColor(Color c) : min(c), max(c) {}
    MinMaxColor(Color a, Color b) : min(a), max(b) {}
    Color Evaluate(FxRandom& r) const { return min == max ? min : Lerp(min, max, r.Value()); }
};

struct Burst {
    float time = 0;
    int count = 10;
    bool operator==(const Burst&) const = default;
};

template <>
struct FieldCodec<MinMaxFloat> {
    static constexpr const char* kType = "number or [min, max]";
    static bool Read(const nlohmann::json& j, MinMaxFloat& out, std::string& error);
};
template <>
struct FieldCodec<MinMaxColor> {
    static constexpr const char* kType = "colour or [colour, colour]";
    static bool Read(const nlohmann::json& j, MinMaxColor& out, std::string& error);
};
template <>
struct FieldCodec<Burst> {
    static constexpr const char* kType = "{time, count} or [time, count]";
    static bool Read(const nlohmann::json& j, Burst& out, std::string& error);
};

// A camera-facing strip through `points` (world space) with a width and colour per point;
// appended to `mesh` (u across the strip, v along it).
void AppendRibbon(Mesh& mesh, const std::vector<Vector3>& points, const std::vector<float>& widths,
                  const std::vector<Color>& colors, const ViewInfo& view, bool loop = false);

}  // namespace engine
