// A beam along its object's forward axis: the player's laser and the attack craft's beams.
// SetLaserToPos stretches every line of linesRender (point 0 at the object's origin,
// point 1 at the target's depth along the forward axis) and moves endLaser, the glow at the
// beam's end, to the same spot; with isLookTotarget the object first turns to face the
// target. While the beam is on the lines flicker a little, which reads as crackling.
//
//   laser->SetLaserToPos(hit.point, 0);
//
// Template: line renderers (useWorldSpace off) on the object or on children with an
// identity pose, and a child named "endLaser". When linesRender is empty it is filled
// with every line renderer in the tree on first use.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class LineRenderer;
}  // namespace engine

namespace Orbivex {

class LaserController : public engine::Component {
public:
    std::vector<engine::LineRenderer*> linesRender;
    engine::GameObject* endLaser = nullptr;
    bool isLookTotarget = false;
    // How far the line widths wander each frame around the template's widths (0 = steady).
    float flicker = 0.35f;

    LaserController() = default;
    // A clone finds its own lines and end effect when it wakes; never the original's.
    LaserController(const LaserController& other);

    void SetLaserToPos(engine::Vector3 targetPos, float addition_z_pos);

    void Awake() override;
    void Update() override;

private:
    // The beam may be aimed before it was ever switched on, so this also runs on demand.
    void FindParts();

    struct Width {
        float start, end;
    };
    std::vector<Width> baseWidths_;
    uint32_t flickerState_ = 0x2545F491u;
    bool partsFound_ = false;
};

}  // namespace Orbivex
