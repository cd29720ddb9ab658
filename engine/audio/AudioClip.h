// A sound as PCM samples (floats in [-1, 1], interleaved by channel) with its sample rate.
// Clips are synthesised from recipes, deterministically, so no sound file is shipped:
//
//   auto boom = AudioClip::Load("sound:boom?length=1.6&seed=2");
//   float seconds = boom->length();
//
// Recipes: boom (explosion), zap (laser shot), click (button tick), whoosh (swish past),
// charge (rising laser charge), beam (buzzing laser beam), thunder (crack and roll),
// rumble (earthquake), tone (sine; freq). Parameters: length (s), seed, volume (peak 0-1),
// freq (Hz, tone and the pitch of the others).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace engine {

class AudioClip {
public:
    std::string name;
    int frequency = 44100;
    int channels = 1;
    std::vector<float> samples;

    int sampleCount() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    float length() const { return frequency > 0 ? static_cast<float>(sampleCount()) / frequency : 0; }

    // The clip for a "sound:" recipe, made once and cached; null (logged once) when the
    // recipe is malformed or names no known sound.
    static std::shared_ptr<const AudioClip> Load(std::string_view recipe);
    // Whether the recipe's clip is made already (a later Load costs a look-up only).
    static bool IsMade(std::string_view recipe);
    static void ClearCache();
};

// A field that names a clip by recipe; resolved on first use.
struct AudioClipRef {
    std::string path;
    std::shared_ptr<const AudioClip> Get() const {
        if (!cached_ && !path.empty()) cached_ = AudioClip::Load(path);
        return cached_;
    }

private:
    mutable std::shared_ptr<const AudioClip> cached_;
};

template <>
struct FieldCodec<AudioClipRef> {
    static constexpr const char* kType = "sound recipe";
    static bool Read(const nlohmann::json& j, AudioClipRef& out, std::string& error);
};

}  // namespace engine
