/*
 * Turns JSON into animation clips and works out track values at a given time. AnimationClip::Parse
 * is the entry point: it reads the clip's own settings, then its tracks through ReadKey and
 * ReadNumber, then its events, and stops at the first problem with a message that says where it
 * lies. Keys and events are sorted during parsing, because AnimationTrack::Sample does a binary
 * search and the length check looks at the last event alone. Sample picks the two keys around a
 * time and blends them with EvaluateEase, using the ease of the earlier key.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/JsonReader.h"

namespace engine {
namespace {

// Maps the spelling used in JSON to each ease. An enumerator without a row here could still be
// evaluated, but no clip could ask for it.
constexpr std::pair<std::string_view, AnimationEase> kEaseNames[] = {
    {"Linear", AnimationEase::Linear},       {"Constant", AnimationEase::Constant},
    {"InSine", AnimationEase::InSine},       {"OutSine", AnimationEase::OutSine},
    {"InOutSine", AnimationEase::InOutSine}, {"InQuad", AnimationEase::InQuad},
    {"OutQuad", AnimationEase::OutQuad},     {"InOutQuad", AnimationEase::InOutQuad},
    {"InCubic", AnimationEase::InCubic},     {"OutCubic", AnimationEase::OutCubic},
    {"InOutCubic", AnimationEase::InOutCubic}, {"InQuart", AnimationEase::InQuart},
    {"OutQuart", AnimationEase::OutQuart},   {"InOutQuart", AnimationEase::InOutQuart},
    {"InExpo", AnimationEase::InExpo},       {"OutExpo", AnimationEase::OutExpo},
    {"InOutExpo", AnimationEase::InOutExpo}, {"InBack", AnimationEase::InBack},
    {"OutBack", AnimationEase::OutBack},     {"InOutBack", AnimationEase::InOutBack},
    {"InElastic", AnimationEase::InElastic}, {"OutElastic", AnimationEase::OutElastic},
    {"InBounce", AnimationEase::InBounce},   {"OutBounce", AnimationEase::OutBounce},
};

float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// An absent optional key counts as success and leaves `out` as it was, so callers put their
// default in `out` beforehand. `error` is written on failure alone, and names the key but not its
// place in the clip, which the caller adds.
bool ReadNumber(const nlohmann::json& j, const char* key, float& out, std::string& error, bool required) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) error = std::string("missing \"") + key + "\"";
        return !required;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string("\"") + key + "\": expected a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Reads one key and reports in `count` how many of the four value slots it filled. A plain number,
// a bool and a one-element list all give a count of 1, so they can be mixed within a track. An
// absent "ease" leaves the key at its Linear default.
bool ReadKey(const nlohmann::json& j, AnimationKey& key, int& count, std::string& error) {
    if (!j.is_object()) return error = "expected {\"t\": time, \"v\": value}", false;
    if (!ReadNumber(j, "t", key.time, error, true)) return false;
    if (key.time < 0) return error = "\"t\": a time cannot be negative", false;
    auto v = j.find("v");
    if (v == j.end()) return error = "missing \"v\"", false;
    if (v->is_number()) {
        key.value[0] = v->get<float>();
        count = 1;
    } else if (v->is_boolean()) {
        // On/off tracks may be written with true and false. They become 1 and 0, which fall on
        // either side of the 0.5 threshold the animator uses for "active".
        key.value[0] = v->get<bool>() ? 1.0f : 0.0f;
        count = 1;
    } else if (v->is_array() && !v->empty() && v->size() <= 4) {
        for (size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_number()) return error = "\"v\": expected numbers", false;
            key.value[i] = (*v)[i].get<float>();
        }
        count = static_cast<int>(v->size());
    } else {
        return error = "\"v\": expected a number, a bool or a list of 1-4 numbers", false;
    }
    // Tested after narrowing to float: 1e39 is a finite double but becomes infinity as a float,
    // and would then spread into each blended value.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(key.value[i])) return error = "\"v\": number out of range", false;
    if (auto e = j.find("ease"); e != j.end()) {
        if (!e->is_string() || !ParseAnimationEase(e->get<std::string>(), key.ease))
            return error = "\"ease\": unknown easing " + JsonReader::Describe(*e), false;
    }
    return true;
}

}  // namespace

// The match is exact and case-sensitive, so "linear" is unknown. On failure `out` keeps its value.
bool ParseAnimationEase(std::string_view name, AnimationEase& out) {
    for (const auto& [n, e] : kEaseNames)
        if (n == name) return out = e, true;
    return false;
}

// Maps linear progress to eased progress. Input is clamped, but the result may leave [0, 1]: the
// Back and Elastic curves overshoot. InBack at t = 0.5 gives about -0.088, so a value going from 0
// to 10 is briefly near -0.88.
float EvaluateEase(AnimationEase ease, float t) {
    using std::numbers::pi_v;
    t = std::clamp(t, 0.0f, 1.0f);
    // c1 sets how far the Back curves overshoot, about 10% for InBack and OutBack. c3 is c1 + 1 so
    // that InBack ends on c3 - c1 = 1. c2 is the larger factor for InOutBack, whose two halves are
    // each squeezed into half the time.
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case AnimationEase::Linear: return t;
        // Sample calls this with t below 1 between two keys, so the earlier value holds until the
        // next key's time is reached.
        case AnimationEase::Constant: return t >= 1 ? 1.0f : 0.0f;
        case AnimationEase::InSine: return 1 - std::cos(t * pi_v<float> / 2);
        case AnimationEase::OutSine: return std::sin(t * pi_v<float> / 2);
        case AnimationEase::InOutSine: return -(std::cos(pi_v<float> * t) - 1) / 2;
        case AnimationEase::InQuad: return t * t;
        case AnimationEase::OutQuad: return 1 - (1 - t) * (1 - t);
        case AnimationEase::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case AnimationEase::InCubic: return t * t * t;
        case AnimationEase::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case AnimationEase::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case AnimationEase::InQuart: return t * t * t * t;
        case AnimationEase::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case AnimationEase::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        // The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to
        // exactly 0. The other Expo and Elastic cases pin their ends for the same reason.
        case AnimationEase::InExpo: return t <= 0 ? 0.0f : std::pow(2.0f, 10 * t - 10);
        case AnimationEase::OutExpo: return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
        case AnimationEase::InOutExpo:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case AnimationEase::InBack: return c3 * t * t * t - c1 * t * t;
        case AnimationEase::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case AnimationEase::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case AnimationEase::InElastic:
            if (t <= 0 || t >= 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * pi_v<float> / 3));
        case AnimationEase::OutElastic:
            if (t <= 0 || t >= 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi_v<float> / 3)) + 1;
        // An "in" bounce is the "out" bounce reversed in both time and value.
        case AnimationEase::InBounce: return 1 - OutBounce(1 - t);
        case AnimationEase::OutBounce: return OutBounce(t);
    }
    // Reached when `ease` holds a number that is no enumerator, which is then treated as linear.
    return t;
}

// Writes valueCount floats and leaves the rest of `out` alone, so the caller needs room for up to
// four. A track without keys writes nothing.
void AnimationTrack::Sample(float time, float* out) const {
    if (keys.empty()) return;
    auto copy = [&](const AnimationKey& k) { std::copy_n(k.value.begin(), valueCount, out); };
    // These two returns also protect the search below: past them, `time` lies strictly between the
    // first and last key, so `next` is neither begin() nor end().
    if (time <= keys.front().time) return copy(keys.front());
    if (time >= keys.back().time) return copy(keys.back());
    // First key after `time`; the segment starts at the one before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    // Here a.time <= time < b.time. With several keys at one time, `a` is the last of them, which
    // lets a clip jump: keys 0 at 1 s, 5 at 1 s and 9 at 2 s give 5 at 1 s when an earlier key
    // exists.
    const AnimationKey& a = *(next - 1);
    const AnimationKey& b = *next;
    const float span = b.time - a.time;
    const float e = EvaluateEase(a.ease, span > 0 ? (time - a.time) / span : 1.0f);
    for (int i = 0; i < valueCount; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * e;
}

// Writes straight into `clip`, so a failed parse can leave it half filled and the caller should
// discard it. Fields missing from the JSON keep the values the clip came with.
bool AnimationClip::Parse(const nlohmann::json& j, AnimationClip& clip, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) return error = "\"name\": expected a string", false;
        clip.name = n->get<std::string>();
    }
    const std::string where = clip.name.empty() ? std::string("clip") : "clip " + JsonReader::Quote(clip.name);
    // `what` may refer to `error` itself, as in fail(error). The new text is fully built before it
    // is assigned, so the old message is still intact when it is read.
    auto fail = [&](const std::string& what) { return error = where + ": " + what, false; };
    if (auto l = j.find("loop"); l != j.end()) {
        if (!l->is_boolean()) return fail("\"loop\": expected true or false");
        clip.loop = l->get<bool>();
    }
    // Stays -1 when "length" is absent, which later selects the derived length. A negative number
    // in the JSON is told apart by the contains() test below.
    float length = -1;
    if (!ReadNumber(j, "length", length, error, false) || !ReadNumber(j, "speed", clip.speed, error, false))
        return fail(error);
    if (j.contains("length") && length < 0) return fail("\"length\": cannot be negative");
    if (clip.speed < 0) return fail("\"speed\": cannot be negative");

    // Latest key or event time seen so far. It becomes the clip's length when none is given, and
    // stays 0 for a clip with no tracks or events.
    float lastTime = 0;
    if (auto tracks = j.find("tracks"); tracks != j.end()) {
        if (!tracks->is_array()) return fail("\"tracks\": expected a list");
        for (size_t ti = 0; ti < tracks->size(); ++ti) {
            const auto& tj = (*tracks)[ti];
            const std::string at = "track " + std::to_string(ti);
            if (!tj.is_object()) return fail(at + ": expected an object");
            AnimationTrack track;
            auto prop = tj.find("property");
            if (prop == tj.end() || !prop->is_string() || prop->get<std::string>().empty())
                return fail(at + ": missing \"property\"");
            track.property = prop->get<std::string>();
            if (auto p = tj.find("path"); p != tj.end()) {
                if (!p->is_string()) return fail(at + ": \"path\": expected a string");
                track.path = p->get<std::string>();
            }
            auto keys = tj.find("keys");
            if (keys == tj.end() || !keys->is_array() || keys->empty())
                return fail(at + " (" + JsonReader::Quote(track.property) + "): expected a non-empty list of \"keys\"");
            for (size_t ki = 0; ki < keys->size(); ++ki) {
                AnimationKey key;
                int count = 0;
                if (!ReadKey((*keys)[ki], key, count, error))
                    return fail(at + " (" + JsonReader::Quote(track.property) + ") key " + std::to_string(ki) + ": " + error);
                // The first key listed fixes the count for the track. Sample reads the same number
                // of values from both keys of a segment, so a later key with another count is
                // refused.
                if (ki == 0) track.valueCount = count;
                if (count != track.valueCount)
                    return fail(at + " (" + JsonReader::Quote(track.property) + ") key " + std::to_string(ki) +
                                ": every key needs the same number of values");
                // Overrides whatever ease the key asked for. With a linear blend from 0 at 0 s to
                // 1 at 2 s, the object would cross the 0.5 threshold and switch on at 1 s instead
                // of at the key.
                if (track.property == "active") key.ease = AnimationEase::Constant;
                track.keys.push_back(key);
            }
            // Keys may be listed in any order. The stable sort keeps keys of equal time in file
            // order, which decides the value on each side of a jump.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            lastTime = std::max(lastTime, track.keys.back().time);
            clip.tracks.push_back(std::move(track));
        }
    }
    if (auto events = j.find("events"); events != j.end()) {
        if (!events->is_array()) return fail("\"events\": expected a list");
        for (size_t ei = 0; ei < events->size(); ++ei) {
            const auto& ej = (*events)[ei];
            const std::string at = "event " + std::to_string(ei);
            if (!ej.is_object()) return fail(at + ": expected {\"time\": s, \"function\": name}");
            AnimationEvent ev;
            if (!ReadNumber(ej, "time", ev.time, error, true)) return fail(at + ": " + error);
            if (ev.time < 0) return fail(at + ": \"time\": cannot be negative");
            auto f = ej.find("function");
            if (f == ej.end() || !f->is_string() || f->get<std::string>().empty())
                return fail(at + ": missing \"function\"");
            ev.function = f->get<std::string>();
            lastTime = std::max(lastTime, ev.time);
            clip.events.push_back(std::move(ev));
        }
        // Events at the same time keep their file order, which is the order they are called in.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // Keys are not held to this limit: one past the end is kept, and still shapes the segment that
    // crosses the end.
    if (length >= 0) {
        // An event past the end would never be reached: refuse it rather than drop it quietly.
        if (!clip.events.empty() && clip.events.back().time > length)
            return fail("event " + JsonReader::Quote(clip.events.back().function) + " at " + std::to_string(clip.events.back().time) +
                        " s lies past the clip's length " + std::to_string(length) + " s");
        clip.length = length;
    } else {
        clip.length = lastTime;
    }
    return true;
}

}  // namespace engine
