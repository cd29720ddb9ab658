/*
 * Looks up the audio source once on waking; without one, a player entering the trigger is ignored
 * and nothing plays.
 */
#include "game/planet_strikes/ShockWave.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Orbivex {

void ShockWave::Awake() { shockwaveSound = GetComponent<engine::AudioSource>(); }

void ShockWave::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject()->CompareTag("Player") && shockwaveSound) shockwaveSound->Play();
}

}  // namespace Orbivex
