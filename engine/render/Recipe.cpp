/*
 * Splits recipe text into kind, name and a sorted parameter map, reads typed values from that map
 * and joins it back into one canonical string. Parse rejects only a broken outline; a bad value
 * surfaces later, when a getter returns its fallback.
 */
#include "engine/render/Recipe.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

bool Recipe::Looks(std::string_view text, std::string_view kind) {
    return text.size() > kind.size() && text.substr(0, kind.size()) == kind && text[kind.size()] == ':';
}

std::optional<Recipe> Recipe::Parse(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    Recipe r;
    r.kind = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const size_t q = rest.find('?');
    // Without a '?' q is npos, and substr then takes the whole rest.
    r.name = std::string(rest.substr(0, q));
    if (r.name.empty()) return std::nullopt;
    if (q != std::string_view::npos) {
        std::string_view query = rest.substr(q + 1);
        while (!query.empty()) {
            const size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            const size_t eq = pair.find('=');
            if (eq == 0) return std::nullopt;
            // Empty pairs, as in "a=1&&b=2", are skipped. A bare key is stored as "1", and a
            // repeated key keeps its last value.
            if (!pair.empty()) {
                if (eq == std::string_view::npos)
                    r.params[std::string(pair)] = std::string(1, '1');
                else
                    r.params[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
            }
            if (amp == std::string_view::npos) break;
            query = query.substr(amp + 1);
        }
    }
    return r;
}

std::string Recipe::Str(const std::string& key, std::string fallback) const {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

float Recipe::Float(const std::string& key, float fallback) const {
    auto it = params.find(key);
    if (it == params.end()) return fallback;
    char* end = nullptr;
    const float v = std::strtof(it->second.c_str(), &end);
    // The whole value has to be a finite number: "2m", "" and "inf" all give the fallback.
    if (end == it->second.c_str() || *end != '\0' || !std::isfinite(v)) return fallback;
    return v;
}

int Recipe::Int(const std::string& key, int fallback) const {
    auto it = params.find(key);
    if (it == params.end()) return fallback;
    int v = 0;
    const auto& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Also falls back on overflow and on leftover text, so "3.0" and "+3" are not accepted as
    // integers.
    if (ec != std::errc() || p != s.data() + s.size()) return fallback;
    return v;
}

Color Recipe::Colour(const std::string& key, Color fallback) const {
    auto it = params.find(key);
    if (it == params.end()) return fallback;
    std::string s = it->second;
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    // Hex is tested first, so "112233" is read as three bytes and not as a single number.
    const bool hex = (s.size() == 6 || s.size() == 8) && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (hex) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)); };
        return Color::FromBytes(byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 255);
    }
    // Alpha starts at 1, so "1,0,0" is opaque red. Fewer than three numbers give the fallback.
    float v[4] = {1, 1, 1, 1};
    int n = 0;
    const char* p = s.c_str();
    while (n < 4 && *p) {
        char* end = nullptr;
        v[n] = std::strtof(p, &end);
        if (end == p) return fallback;
        ++n;
        p = end;
        if (*p == ',') ++p;
        else if (*p) return fallback;
    }
    if (n < 3) return fallback;
    return Color(v[0], v[1], v[2], v[3]);
}

std::string Recipe::Canonical() const {
    std::string s = kind + ":" + name;
    char sep = '?';
    // The map iterates in key order, which makes the string independent of how the parameters were
    // written.
    for (const auto& [k, v] : params) {
        s += sep + k + "=" + v;
        sep = '&';
    }
    return s;
}

}  // namespace engine
