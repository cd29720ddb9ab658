// The thunder weapon's emitter: the engine's lightning bolt emitter plus volleys.
// ActiveLightningInTime fires one bolt from _start to _end every 0.03 s for _time seconds
// (0.2 s gives 7 bolts), with the emitter's own bolt settings; a new volley cuts the
// running one short. Templates name it "LightningEmitter" and take every
// "LightningBoltEmitter" field.
//
//   thunder->ActiveLightningInTime(0.2f, spawnPoint - 9.0f * camUp, hit.point);
//   Orbivex::ActiveLightningInTime(planetMgr->thunderWeapon, 0.2f, from, to);   // a plain emitter pointer
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/fx/LightningBoltEmitter.h"

namespace Orbivex {

class LightningEmitter : public engine::LightningBoltEmitter {
public:
    engine::RoutineHandle corouLightning;

    void ActiveLightningInTime(float _time, engine::Vector3 _start, engine::Vector3 _end);
    void OnDisable() override;

private:
    engine::Routine ieLightningInTime(float _time, engine::Vector3 _start, engine::Vector3 _end);
};

// For holders of an engine emitter pointer: the volley when it is a LightningEmitter; a plain
// emitter (no volley of its own) fires a single bolt. Null does nothing.
void ActiveLightningInTime(engine::LightningBoltEmitter* emitter, float _time, engine::Vector3 _start,
                           engine::Vector3 _end);

}  // namespace Orbivex
