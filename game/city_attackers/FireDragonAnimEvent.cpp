/*
 * Links the model's clip events to the code that reacts to them. Awake looks up the controller and
 * both sound sources once, and the event methods then only pass the call on. A receiver that was
 * not found stays null and its events do nothing, so the clips still play on a model that lacks a
 * part.
 */
#include "game/city_attackers/FireDragonAnimEvent.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/city_attackers/FireDragonController.h"

namespace Urbivex {

namespace {

// An empty path gives null without a word, since no sound was asked for; a path that leads to no
// child, or to one without an AudioSource, gives null with a warning.
engine::AudioSource* SourceAt(engine::Transform* from, const std::string& path) {
    engine::Transform* t = path.empty() ? nullptr : from->Find(path);
    engine::AudioSource* source = t ? t->gameObject()->GetComponent<engine::AudioSource>() : nullptr;
    if (!source && !path.empty())
        engine::Log::Warn("FireDragonAnimEvent on '{}': no sound source at '{}'", from->gameObject()->name, path);
    return source;
}

}  // namespace

void FireDragonAnimEvent::Awake() {
    dragonScript = gameObject()->GetComponentInParent<FireDragonController>();
    soundWingFlap = SourceAt(transform(), soundWingFlapPath);
    soundFlameThrower = SourceAt(transform(), soundFlameThrowerPath);
}

void FireDragonAnimEvent::EndFlyAnim() {
    if (dragonScript) dragonScript->EndAnimFlyEvent();
}

void FireDragonAnimEvent::PlayParticleEvent() {
    if (dragonScript) dragonScript->PlayParticle();
}

void FireDragonAnimEvent::StopParticleEvent() {
    if (dragonScript) dragonScript->StopParticle();
}

void FireDragonAnimEvent::PlaySoundWingflap() {
    if (soundWingFlap) soundWingFlap->Play();
}

void FireDragonAnimEvent::PlaySoundFlameThrower() {
    if (soundFlameThrower) soundFlameThrower->Play();
}

void FireDragonAnimEvent::StopSoundFlameThrower() {
    if (soundFlameThrower) soundFlameThrower->Stop();
}

}  // namespace Urbivex
