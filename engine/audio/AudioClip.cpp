/*
 * Turns a text recipe into a mono clip. Load splits the recipe into a name and numeric parameters,
 * looks the name up in a table of synth functions, calls a private copy of that function once per
 * sample in time order, scales the result to the wanted peak and caches it under the recipe text.
 * Oscillator phases and filter memory live inside the synth copies, so the order of the calls
 * matters. The field codec checks only the prefix; the rest is parsed when the clip is first
 * loaded.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

struct Params {
    // The transparent comparator lets Get look up a string_view without building a string.
    std::map<std::string, float, std::less<>> values;
    float Get(std::string_view key, float fallback) const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

// Deterministic white noise in [-1, 1].
struct Noise {
    uint32_t state;
    // Multiplying by a large odd constant sends neighbouring seeds to distant states, so seeds 1
    // and 2 do not start out alike.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
    float operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to the range: 0 would give -1, 2^31 gives 0, and the largest state
        // about 1.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// One-pole low-pass: cutoff in Hz, re-tunable per sample.
struct LowPass {
    float y = 0;
    float operator()(float x, float cutoff) {
        // The share of the gap to the input closed in one sample: a 900 Hz cutoff gives about
        // 0.12. The floor of 1 Hz keeps it above zero, so the output still follows the input.
        const float a = 1 - std::exp(-kTwoPi * std::max(cutoff, 1.0f) / kRate);
        return y += a * (x - y);
    }
};

using Synth = std::function<float(float t, float length, Noise& noise, const Params& p)>;

// Envelope: linear attack, then exponential decay at `rate` per second.
float Env(float t, float attack, float rate) { return (t < attack ? t / attack : 1.0f) * std::exp(-rate * std::max(0.0f, t - attack)); }

// Maps each name to its default length in seconds and its function. The mutable lambdas carry
// state from sample to sample, so a table entry must be copied before use, or the next clip would
// start where the last one ended.
std::map<std::string, std::pair<float, Synth>, std::less<>> MakeSynths() {
    std::map<std::string, std::pair<float, Synth>, std::less<>> s;
    s["tone"] = {0.5f, [](float t, float len, Noise&, const Params& p) {
                     // Ramps 10 ms in and out to avoid clicks: in a 0.5 s tone both t = 0.005 and
                     // t = 0.495 give 0.5.
                     const float edge = std::min({1.0f, t / 0.01f, (len - t) / 0.01f});
                     return std::sin(kTwoPi * p.Get("freq", 440) * t) * std::max(0.0f, edge);
                 }};
    s["click"] = {0.05f, [](float t, float, Noise& n, const Params& p) {
                      const float f = p.Get("freq", 1800);
                      return (std::sin(kTwoPi * f * t) * 0.8f + n() * 0.2f) * Env(t, 0.001f, 90);
                  }};
    s["zap"] = {0.35f, [phase = 0.0f](float t, float len, Noise& n, const Params& p) mutable {
                    const float f0 = p.Get("freq", 1800);
                    // At the default 1800 Hz the pitch ends near 216 Hz.
                    const float f = f0 * std::pow(0.12f, t / len);  // falls fast, like a laser shot
                    // Phase is summed in cycles, sample by sample, because sin(2 pi f t) with a
                    // changing f would sweep at the wrong pitch.
                    phase += f / kRate;
                    const float square = std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f;
                    return (square * 0.6f + std::sin(kTwoPi * phase * 0.5f) * 0.4f + n() * 0.05f) * Env(t, 0.004f, 9);
                }};
    s["whoosh"] = {0.6f, [lp = LowPass{}](float t, float len, Noise& n, const Params&) mutable {
                       const float x = t / len;
                       const float shape = std::sin(std::numbers::pi_v<float> * x);
                       // The half-sine shape opens the filter from 300 Hz to 2800 Hz at mid-clip
                       // and closes it again, while its square drives the loudness, so brightness
                       // and volume swell together.
                       return lp(n(), 300 + 2500 * shape) * shape * shape * 3.0f;
                   }};
    s["boom"] = {1.6f, [lp = LowPass{}, lp2 = LowPass{}, phase = 0.0f](float t, float len, Noise& n, const Params& p) mutable {
                     // The pitch glides down to half, 60 Hz to 30 Hz by default.
                     const float f = p.Get("freq", 60) * (1 - 0.5f * std::min(1.0f, t / len));
                     phase += f / kRate;
                     // Two filters in series: the first closes from 1920 Hz towards 120 Hz (about
                     // 210 Hz after one second), which dulls the blast as it fades.
                     const float body = lp2(lp(n(), 1800 * std::exp(-t * 3) + 120), 900);
                     const float thump = std::sin(kTwoPi * phase) * Env(t, 0.003f, 4.5f);
                     // The thump already has its own envelope, so it dies away faster than the
                     // noise body.
                     return (body * 3.5f + thump * 0.9f) * Env(t, 0.005f, 2.6f);
                 }};
    s["charge"] = {1.2f, [phase = 0.0f](float t, float len, Noise&, const Params& p) mutable {
                       const float x = t / len;
                       // Rises with the square of time to six times the base, 220 Hz to 1320 Hz,
                       // with a 2% vibrato nine times a second.
                       const float f = p.Get("freq", 220) * (1 + 5 * x * x) * (1 + 0.02f * std::sin(kTwoPi * 9 * t));
                       phase += f / kRate;
                       const float fade = std::min(1.0f, (len - t) / 0.03f);
                       return (std::sin(kTwoPi * phase) + 0.3f * std::sin(kTwoPi * phase * 2)) * (0.2f + 0.8f * x) * fade;
                   }};
    s["beam"] = {1.0f, [phase = 0.0f](float t, float len, Noise& n, const Params& p) mutable {
                     phase += p.Get("freq", 110) / kRate;
                     const float saw = 2 * std::fmod(phase, 1.0f) - 1;
                     const float edge = std::min({1.0f, t / 0.02f, (len - t) / 0.02f});
                     // The last sine makes the loudness flutter between 0.6 and 1.0, 13 times a
                     // second.
                     return (saw * 0.5f + std::sin(kTwoPi * phase * 2) * 0.35f + n() * 0.08f) * (0.8f + 0.2f * std::sin(kTwoPi * 13 * t)) * edge;
                 }};
    s["thunder"] = {2.2f, [lp = LowPass{}](float t, float len, Noise& n, const Params&) mutable {
                        const float crack = n() * Env(t, 0.002f, 14);
                        // A sine inside the sine's phase makes the swells uneven, so the roll does
                        // not pulse like a steady tremolo.
                        const float roll = lp(n(), 220) * 5 * (0.6f + 0.4f * std::sin(kTwoPi * 1.7f * t + 2 * std::sin(kTwoPi * 0.6f * t)));
                        return crack * 0.9f + roll * Env(t, 0.05f, 1.6f) * std::min(1.0f, (len - t) / 0.1f);
                    }};
    s["rumble"] = {2.5f, [lp = LowPass{}](float t, float len, Noise& n, const Params&) mutable {
                       const float wobble = 0.65f + 0.35f * std::sin(kTwoPi * 3.1f * t) * std::sin(kTwoPi * 0.7f * t);
                       const float edge = std::min({1.0f, t / 0.15f, (len - t) / 0.4f});
                       return lp(n(), 90) * 9 * wobble * edge;
                   }};
    return s;
}

std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;
    return cache;
}

// "sound:<name>[?k=v&k=v]" with numeric values.
bool ParseRecipe(std::string_view text, std::string& name, Params& params, std::string& error) {
    constexpr std::string_view prefix = "sound:";
    // The comma operator sets the error and returns false in one statement; the other failures
    // here do the same.
    if (text.substr(0, prefix.size()) != prefix) return error = "expected \"sound:<name>\"", false;
    text.remove_prefix(prefix.size());
    const size_t q = text.find('?');
    name = std::string(text.substr(0, q));
    if (name.empty()) return error = "missing the sound's name", false;
    if (q == std::string_view::npos) return true;
    std::string_view rest = text.substr(q + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view kv = rest.substr(0, amp);
        const size_t eq = kv.find('=');
        if (eq == std::string_view::npos || eq == 0) return error = "parameter '" + std::string(kv) + "' is not key=value", false;
        float v = 0;
        const std::string_view value = kv.substr(eq + 1);
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value must be consumed, so "1.6s" and an empty value fail. from_chars also
        // accepts "inf" and "nan", hence the finite check.
        if (ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(v))
            return error = "parameter '" + std::string(kv) + "' is not a number", false;
        // A repeated key keeps its last value.
        params.values[std::string(kv.substr(0, eq))] = v;
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    }
    return true;
}

}  // namespace

bool AudioClip::IsMade(std::string_view recipe) { return Cache().contains(recipe); }

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view recipe) {
    auto& cache = Cache();
    if (auto it = cache.find(recipe); it != cache.end()) return it->second;
    static const auto synths = MakeSynths();
    std::string name, error;
    Params params;
    if (!ParseRecipe(recipe, name, params, error)) {
        Log::WarnOnce("sound:" + std::string(recipe), "sound '{}': {}", recipe, error);
        return nullptr;
    }
    auto synth = synths.find(name);
    if (synth == synths.end()) {
        Log::WarnOnce("sound:" + std::string(recipe), "sound '{}': no sound named '{}'", recipe, name);
        return nullptr;
    }
    // The lower bound keeps t / length defined and leaves some samples to fill; the upper one caps
    // a clip at about 1.3 million samples.
    const float length = std::clamp(params.Get("length", synth->second.first), 0.01f, 30.0f);
    const float peak = std::clamp(params.Get("volume", 0.9f), 0.0f, 1.0f);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(recipe);
    clip->frequency = kRate;
    clip->channels = 1;
    const int n = static_cast<int>(length * kRate);
    clip->samples.resize(n);
    Noise noise(static_cast<uint32_t>(params.Get("seed", 1)));
    Synth fn = synth->second.second;  // a copy: synths keep filter state
    float maxAbs = 0;
    for (int i = 0; i < n; ++i) {
        const float s = fn(static_cast<float>(i) / kRate, length, noise, params);
        clip->samples[i] = s;
        maxAbs = std::max(maxAbs, std::abs(s));
    }
    // Synths need not stay within [-1, 1]: with a peak of 0.9 and a loudest sample of 1.5,
    // everything is scaled by 0.6. A silent clip is left alone to avoid dividing by zero.
    if (maxAbs > 0)
        for (float& s : clip->samples) s *= peak / maxAbs;
    // The key is the exact text, so "sound:boom" and "sound:boom?seed=1" are made and stored
    // separately though they sound the same. Failed recipes are not stored.
    cache.emplace(std::string(recipe), clip);
    return clip;
}

// Clips still held through a shared_ptr stay alive.
void AudioClip::ClearCache() { Cache().clear(); }

bool FieldCodec<AudioClipRef>::Read(const nlohmann::json& j, AudioClipRef& out, std::string& error) {
    if (!j.is_string()) return error = "expected a sound recipe (\"sound:...\")", false;
    const std::string s = j.get<std::string>();
    // An empty string is accepted and means no clip.
    if (!s.empty() && s.rfind("sound:", 0) != 0) return error = "expected a sound recipe (\"sound:...\"), not '" + s + "'", false;
    // Starting from a fresh ref drops a clip cached for the former path, which Get would otherwise
    // keep returning.
    out = AudioClipRef{};
    out.path = s;
    return true;
}

}  // namespace engine
