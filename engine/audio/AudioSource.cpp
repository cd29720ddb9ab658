/*
 * Forwards playback to the world's AudioSystem, which holds the play state, so a source outside a
 * world is silent and reads as stopped at time 0.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

void AudioSource::Play() {
    // A voice begun on an inactive source would have no OnDisable coming to stop it.
    if (World* w = world(); w && isActiveAndEnabled()) w->Service<AudioSystem>().Play(*this);
}

void AudioSource::Stop() {
    if (World* w = world())
        if (auto* a = w->FindService<AudioSystem>()) a->Stop(*this);
}

bool AudioSource::isPlaying() const {
    World* w = world();
    auto* a = w ? w->FindService<AudioSystem>() : nullptr;
    return a && a->IsPlaying(*this);
}

float AudioSource::time() const {
    World* w = world();
    auto* a = w ? w->FindService<AudioSystem>() : nullptr;
    return a ? a->Time(*this) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
