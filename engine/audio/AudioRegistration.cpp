/*
 * Binds AudioSource to the ComponentRegistry in one chained call. Each string is a key paired with
 * a member pointer, so renaming the C++ member leaves the key, and whatever refers to it,
 * unchanged.
 */
#include "engine/audio/AudioRegistration.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() {
    ComponentRegistry::Get()
        .Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mixer", &AudioSource::mixer)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace engine
