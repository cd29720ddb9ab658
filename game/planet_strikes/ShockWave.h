// The sound of the nuclear blast's shockwave: when an object tagged "Player" enters the
// trigger volume on this object, shockwaveSound (the AudioSource on this object) plays.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace Orbivex {

class ShockWave : public engine::Component {
public:
    engine::AudioSource* shockwaveSound = nullptr;

    ShockWave() = default;
    ShockWave(const ShockWave& other) : engine::Component(other) {}

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Orbivex
