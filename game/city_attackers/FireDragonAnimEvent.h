// The receiver of the fire dragon model's animation events, on the object that carries the
// dragon's Animator ("Contain"). The wing-beat cycle's end and the head attack's fire are
// passed to the dragon's controller; the wing flap and the flame-thrower play on the
// model's two sound sources.
//
//   { "type": "FireDragonAnimEvent", "soundWingFlap": "SoundWingFlap",
//     "soundFlameThrower": "SoundFlameThrower" }
//
// The sound fields name children of this object; dragonScript is the FireDragonController
// on the nearest ancestor.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace Urbivex {

class FireDragonController;

class FireDragonAnimEvent : public engine::Component {
public:
    FireDragonController* dragonScript = nullptr;
    engine::AudioSource* soundWingFlap = nullptr;
    engine::AudioSource* soundFlameThrower = nullptr;
    std::string soundWingFlapPath;      // the template's "soundWingFlap"
    std::string soundFlameThrowerPath;  // the template's "soundFlameThrower"

    void EndFlyAnim();
    void PlayParticleEvent();
    void StopParticleEvent();
    void PlaySoundWingflap();
    void PlaySoundFlameThrower();
    void StopSoundFlameThrower();

    void Awake() override;
};

}  // namespace Urbivex
