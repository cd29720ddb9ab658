/*
 * Fires a volley as a routine that triggers a bolt and then waits, with corouLightning holding the
 * running one so that a new call can stop it first.
 */
#include "game/planet_strikes/LightningEmitter.h"

namespace Orbivex {

void LightningEmitter::ActiveLightningInTime(float _time, engine::Vector3 _start, engine::Vector3 _end) {
    if (corouLightning) StopRoutine(corouLightning);
    corouLightning = StartRoutine(ieLightningInTime(_time, _start, _end));
}

void LightningEmitter::OnDisable() {
    engine::LightningBoltEmitter::OnDisable();
    // Drops the old handle, so the next volley doesn't try to stop a routine from before the
    // disable.
    corouLightning = {};
}

engine::Routine LightningEmitter::ieLightningInTime(float _time, engine::Vector3 _start, engine::Vector3 _end) {
    const float delta_delay = 0.03f;
    // A bolt comes before each wait: 0.1 s gives 4 bolts, and a time of 0 or less gives none.
    for (int i = 0; static_cast<float>(i) < _time / delta_delay; ++i) {
        Trigger(_start, _end);
        co_await engine::WaitForSeconds{delta_delay};
    }
}

void ActiveLightningInTime(engine::LightningBoltEmitter* emitter, float _time, engine::Vector3 _start,
                           engine::Vector3 _end) {
    if (!emitter) return;
    if (auto* volley = dynamic_cast<LightningEmitter*>(emitter)) volley->ActiveLightningInTime(_time, _start, _end);
    else if (_time > 0) emitter->Trigger(_start, _end);
}

}  // namespace Orbivex
