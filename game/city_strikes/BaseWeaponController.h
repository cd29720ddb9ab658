// Base of every city weapon and attacker taken from the pool by the city input loop. While
// enabled it listens to the city reset and gives its object back to the pool then, so a
// reset clears every live weapon in the same frame.
//
//   class RocketController : public Urbivex::BaseWeaponController {
//       void OnEnable() override { BaseWeaponController::OnEnable(); ... }
//   };
//   DelayDespawn(3.0f);   // back to the pool after 3 s of game time
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Urbivex {

class BaseWeaponController : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    void DespawnThis();
    // Gives the object back after _time seconds of game time; dies with its other
    // routines when the object is disabled.
    void DelayDespawn(float _time);

private:
    engine::Routine ieDelayDespawn(float _time);
};

}  // namespace Urbivex
