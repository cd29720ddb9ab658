// The city black hole ("WeaponsUVX/BlackholePrefab"). It grows into view over
// `durationScale` seconds, from 0.2 s after its spawn pulls every whole building, loose piece
// and car within `radius` towards its centre once per frame (buildings are worn down until
// they break, pieces are set flying straight at the centre and gather round it), and after
// `timeActive` seconds shrinks away and goes back to the pool. It never explodes.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace engine {
class Transform;
}

namespace Urbivex {

class BlackHoleControllerUVX : public BaseWeaponController {
public:
    float radius = 9;
    float durationScale = 0.6f;
    float timeActive = 5;
    // The black hole itself, then its active descendants when it was created (its own
    // subtree, so plain pointers).
    std::vector<engine::Transform*> trChilds;
    engine::RoutineHandle corouAttract;

    static constexpr float kPullDelay = 0.2f;
    static constexpr float kShrinkTime = 0.8f;

    // The speed a piece at `distance` from the centre is given this frame, from its current
    // velocity: radius - distance clamped to [1, 5], plus its speed over 1.1 while it falls
    // (1.5 otherwise).
    static float PullSpeed(float radius, float distance, const engine::Vector3& velocity);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ieLifeTime();
    engine::Routine ieAttract();
    void PullOnce();
};

}  // namespace Urbivex
