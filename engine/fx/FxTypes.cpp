/*
 * Reads the effect value types from JSON and builds camera-facing ribbon geometry. Each reader
 * accepts a short and a long form, parses into locals and assigns the output only on success, so a
 * failed read leaves the old value in place.
 */
#include "engine/fx/FxTypes.h"

#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {

bool FieldCodec<MinMaxFloat>::Read(const nlohmann::json& j, MinMaxFloat& out, std::string& error) {
    if (j.is_number()) {
        float v = 0;
        if (!FieldCodec<float>::Read(j, v, error)) return false;
        out = MinMaxFloat(v);
        return true;
    }
    float v[2];
    // Replaces whatever ReadFloats reported with a message naming both forms; the comma operator
    // then makes the return value false.
    if (!detail::ReadFloats(j, v, 2, 2, error)) return error = "expected a number or [min, max]", false;
    out = MinMaxFloat(v[0], v[1]);
    return true;
}

bool FieldCodec<MinMaxColor>::Read(const nlohmann::json& j, MinMaxColor& out, std::string& error) {
    // The first element tells a pair from a single colour: ["#ff8800", "#ffff00"] is a pair, while
    // [1, 0.5, 0] starts with a number and is read as one colour.
    if (j.is_array() && j.size() == 2 && (j[0].is_array() || j[0].is_string())) {
        Color a, b;
        if (!FieldCodec<Color>::Read(j[0], a, error) || !FieldCodec<Color>::Read(j[1], b, error)) return false;
        out = MinMaxColor(a, b);
        return true;
    }
    Color c;
    if (!FieldCodec<Color>::Read(j, c, error)) return false;
    out = MinMaxColor(c);
    return true;
}

bool FieldCodec<Burst>::Read(const nlohmann::json& j, Burst& out, std::string& error) {
    if (j.is_object()) {
        // Keys left out keep the defaults of Burst, so {"time": 2} gives 10 particles at 2. The
        // array form needs both values.
        Burst b;
        if (auto it = j.find("time"); it != j.end() && !FieldCodec<float>::Read(*it, b.time, error)) return false;
        if (auto it = j.find("count"); it != j.end() && !FieldCodec<int>::Read(*it, b.count, error)) return false;
        if (b.count < 0) return error = "a burst's count cannot be negative", false;
        out = b;
        return true;
    }
    if (j.is_array() && j.size() == 2) {
        Burst b;
        if (!FieldCodec<float>::Read(j[0], b.time, error) || !FieldCodec<int>::Read(j[1], b.count, error)) return false;
        if (b.count < 0) return error = "a burst's count cannot be negative", false;
        out = b;
        return true;
    }
    return error = "expected {\"time\": t, \"count\": n} or [t, n]", false;
}

void AppendRibbon(Mesh& mesh, const std::vector<Vector3>& pts, const std::vector<float>& widths,
                  const std::vector<Color>& colors, const ViewInfo& view, bool loop) {
    const size_t n = pts.size();
    if (n < 2) return;
    // Indices are offset by the vertices already present, so several ribbons can share one mesh.
    const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point spans both neighbours, which smooths corners; an open end uses
        // itself as the missing neighbour, a loop wraps around.
        const Vector3 prev = i > 0 ? pts[i - 1] : (loop ? pts[n - 1] : pts[i]);
        const Vector3 next = i + 1 < n ? pts[i + 1] : (loop ? pts[0] : pts[i]);
        const Vector3 along = math::SafeNormalize(next - prev);
        const Vector3 toEye = math::SafeNormalize(view.position - pts[i]);
        Vector3 side = math::SafeNormalize(glm::cross(along, toEye));
        // A line pointing straight at the eye has a zero cross product and so no sideways
        // direction; the view's up keeps the strip from collapsing there.
        if (glm::dot(side, side) < 0.5f) side = view.up;
        // Half the width goes to either side. A short list repeats its last entry, and an empty
        // one means 0.1, or 0.05 each way.
        const float w = (i < widths.size() ? widths[i] : widths.empty() ? 0.1f : widths.back()) * 0.5f;
        const Color c = i < colors.size() ? colors[i] : colors.empty() ? Color() : colors.back();
        const float v = n > 1 ? float(i) / float(n - 1) : 0;
        mesh.positions.push_back(pts[i] - side * w);
        mesh.positions.push_back(pts[i] + side * w);
        mesh.uvs.push_back({0, v});
        mesh.uvs.push_back({1, v});
        mesh.colors.push_back(c);
        mesh.colors.push_back(c);
        mesh.normals.push_back(toEye);
        mesh.normals.push_back(toEye);
    }
    const size_t segments = loop ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        // Point i owns vertices 2i and 2i + 1. The modulo closes a loop: with 3 points, segment 2
        // joins offsets 4 and 0.
        const uint32_t a = base + static_cast<uint32_t>(i * 2), b = base + static_cast<uint32_t>(((i + 1) % n) * 2);
        mesh.indices.insert(mesh.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
}

}  // namespace engine
