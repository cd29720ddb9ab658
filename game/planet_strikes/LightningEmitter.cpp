#include "game/planet_strikes/LightningEmitter.h"

namespace Orbivex {

void LightningEmitter::ActiveLightningInTime(float _time, engine::Vector3 _start, engine::Vector3 _end) {
    if (corouLightning) StopRoutine(corouLightning);
    corouLightning = StartRoutine(ieLightningInTime(_time, _start, _end));
}

void LightningEmitter::OnDisable() {
    engine::LightningBoltEmitter::OnDisable();
    corouLightning = {};
}

engine::Routine LightningEmitter::ieLightningInTime(float _time, engine::Vector3 _start, engine::Vector3 _end) {
    const float delta_delay = 0.03f;
    for (int i = 0; static_cast<float>(i) < _time / delta_delay; ++i) {
        Trigger(_start, _end);
        co_await engine::WaitForSeconds{delta_delay};
    }
}

}  // namespace Orbivex
