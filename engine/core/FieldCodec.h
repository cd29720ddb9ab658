// How a component field of type T is read from a template's JSON value. The core knows
// numbers, bools, strings, vectors, colours, rotations, lists and enumerations; a module
// teaches it its own resource types by specialising FieldCodec:
//
//   template <> struct engine::FieldCodec<MaterialRef> {
//       static constexpr const char* kType = "material path";
//       static bool Read(const nlohmann::json& j, MaterialRef& out, std::string& error);
//   };
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Enable exists for partial specialisations that choose types by a condition, as the one for
// enumerations does; full specialisations leave it at void.
template <class T, class Enable = void>
struct FieldCodec;  // no codec: registering such a field does not compile

namespace detail {
// Copies an array of minN to maxN numbers to consecutive floats, so `out` needs room for maxN.
// Elements are stored as they are checked: with [1, 2, "x"] the first two are already written when
// the call fails. Slots beyond the array's size keep their old values.
inline bool ReadFloats(const nlohmann::json& j, float* out, size_t minN, size_t maxN, std::string& error) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "-" + std::to_string(n) here.
        error = "expected an array of " + std::to_string(minN);
        // Bounds 3 and 4 read "expected an array of 3-4 numbers"; equal bounds give the single
        // count.
        if (minN != maxN) error.append("-").append(std::to_string(maxN));
        error += " numbers";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            error = "expected numbers in the array";
            return false;
        }
        out[i] = j[i].get<float>();
        // Checked after narrowing to float: 1e39 is finite as a double but becomes infinity here,
        // and is refused.
        if (!std::isfinite(out[i])) {
            error = "number out of range";
            return false;
        }
    }
    return true;
}
}  // namespace detail

template <>
struct FieldCodec<float> {
    // Registry builders copy this text into FieldInfo::typeName.
    static constexpr const char* kType = "number";
    static bool Read(const nlohmann::json& j, float& out, std::string& error) {
        // The comma expression sets the message and then yields false, so `out` keeps its value on
        // failure.
        if (!j.is_number()) return error = "expected a number", false;
        const double v = j.get<double>();
        // The limit sits a little under the largest float, about 3.4e38, so the cast below cannot
        // overflow.
        if (!std::isfinite(v) || std::abs(v) > 3.0e38) return error = "number out of range", false;
        out = static_cast<float>(v);
        return true;
    }
};

template <>
struct FieldCodec<double> {
    static constexpr const char* kType = "number";
    static bool Read(const nlohmann::json& j, double& out, std::string& error) {
        // Whole numbers pass too: is_number holds for 3 as well as for 3.5.
        if (!j.is_number()) return error = "expected a number", false;
        out = j.get<double>();
        return true;
    }
};

template <>
struct FieldCodec<int> {
    static constexpr const char* kType = "integer";
    static bool Read(const nlohmann::json& j, int& out, std::string& error) {
        // Goes by how the number is written: 3 passes, 3.0 is a floating-point value and does not.
        if (!j.is_number_integer()) return error = "expected an integer", false;
        const auto v = j.get<int64_t>();
        // Compared while still 64 bits wide, so 3000000000 is reported instead of wrapping to a
        // negative int.
        if (v < INT32_MIN || v > INT32_MAX) return error = "integer out of range", false;
        out = static_cast<int>(v);
        return true;
    }
};

template <>
struct FieldCodec<bool> {
    static constexpr const char* kType = "bool";
    static bool Read(const nlohmann::json& j, bool& out, std::string& error) {
        // No conversion from numbers: 0 and 1 are refused.
        if (!j.is_boolean()) return error = "expected true or false", false;
        out = j.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kType = "string";
    static bool Read(const nlohmann::json& j, std::string& out, std::string& error) {
        if (!j.is_string()) return error = "expected a string", false;
        out = j.get<std::string>();
        return true;
    }
};

template <>
struct FieldCodec<Vector2> {
    static constexpr const char* kType = "[x, y]";
    // Passing &out.x relies on the vector's members lying one after another in memory, in the
    // order x, y; the three- and four-part vectors below do the same.
    static bool Read(const nlohmann::json& j, Vector2& out, std::string& e) { return detail::ReadFloats(j, &out.x, 2, 2, e); }
};
template <>
struct FieldCodec<Vector3> {
    static constexpr const char* kType = "[x, y, z]";
    static bool Read(const nlohmann::json& j, Vector3& out, std::string& e) { return detail::ReadFloats(j, &out.x, 3, 3, e); }
};
template <>
struct FieldCodec<Vector4> {
    static constexpr const char* kType = "[x, y, z, w]";
    static bool Read(const nlohmann::json& j, Vector4& out, std::string& e) { return detail::ReadFloats(j, &out.x, 4, 4, e); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static constexpr const char* kType = "[x, y, z] degrees";
    static bool Read(const nlohmann::json& j, Quaternion& out, std::string& e) {
        Vector3 d;
        // Angles go into a local first, so a failed read leaves the rotation as it was.
        if (!detail::ReadFloats(j, &d.x, 3, 3, e)) return false;
        out = math::Euler(d);
        return true;
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static constexpr const char* kType = "colour";
    static bool Read(const nlohmann::json& j, Color& out, std::string& error) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // The length test comes first, so s[0] is never read from an empty string. Together
            // with the check that only hex digits follow the '#', it ensures that stoi below
            // always gets two valid digits and cannot throw.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
                s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                return error = "expected \"#RRGGBB\" or \"#RRGGBBAA\"", false;
            // Takes the two digits starting at position i: "#FF8000" gives 255, 128 and 0, and
            // alpha falls back to 255 because there are only 7 characters.
            auto byte = [&](size_t i) { return static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
            out = Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
            return true;
        }
        // Starts at ones so that a three-number colour keeps alpha 1. The components are not
        // clamped to 0..1.
        float v[4] = {1, 1, 1, 1};
        if (!detail::ReadFloats(j, v, 3, 4, error)) return false;
        out = Color(v[0], v[1], v[2], v[3]);
        return true;
    }
};

// Enumerations are written as their integer value.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kType = "enumeration value";
    static bool Read(const nlohmann::json& j, E& out, std::string& error) {
        int v = 0;
        // Uses the int codec and so shares its range check, but nothing here tests that the value
        // matches a declared enumerator.
        if (!FieldCodec<int>::Read(j, v, error)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kType = "list";
    static bool Read(const nlohmann::json& j, std::vector<T>& out, std::string& error) {
        if (!j.is_array()) return error = "expected a list", false;
        // Items are read into a separate list that replaces `out` only once all have passed, so a
        // bad item leaves the old list whole.
        std::vector<T> items(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::Read(j[i], items[i], error)) {
                // Prefixes add up in nested lists: a bad number can read "item 2: item 0: expected
                // a number".
                error = "item " + std::to_string(i) + ": " + error;
                return false;
            }
        }
        out = std::move(items);
        return true;
    }
};

}  // namespace engine
