// The shot a beam ship fires once its charge is done. It is scheduled on the game root, so
// giving the ship back cannot lose the timer itself; each flight is numbered when the ship is
// taken from the pool, and the shot fires only for the flight that scheduled it while the ship
// is still out: a ship given back while charging never fires from the pool, and a reused one
// is not disturbed by its old flight's shot.
//
//   void OnEnable() override { ...; shot_.NewFlight(); }
//   void OnDisable() override { ...; shot_.Cancel(); }
//   shot_.Schedule(*this, timeConvergent, [this] { Fire(); });   // when the charge starts
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Routine.h"

namespace engine {
class Component;
}

namespace Orbivex {

class ChargedShot {
public:
    void NewFlight() { ++flight_; }
    // `fire` runs `delay` seconds on, if `ship` (which owns this shot) still exists, is out
    // and is on the same flight.
    void Schedule(engine::Component& ship, float delay, std::function<void()> fire);
    void Cancel();

private:
    uint64_t flight_ = 0;  // counts the times the ship was taken from the pool
    engine::RoutineHandle routine_;
};

}  // namespace Orbivex
