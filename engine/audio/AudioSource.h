// Plays a clip on its object, sent to a group of a mixer:
//
//   { "type": "AudioSource", "clip": "sound:thunder", "volume": 0.8, "playOnAwake": false,
//     "mixer": "MainMixed", "outputAudioMixerGroup": "Sound" }
//   source->Play();   // from the start, again if it was playing
//
// Without "mixer" the source uses the audio system's mixer. Disabling the object stops it.
// isPlaying turns false once the clip's length has passed (never while looping).
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = true;
    std::string mixer;
    std::string outputAudioMixerGroup = "Sound";

    void Play();
    void Stop();
    bool isPlaying() const;
    float time() const;  // seconds into the clip

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
