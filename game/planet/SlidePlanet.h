// The planet carousel of the select state. PlanetMgr::SlidePlanet (the animated step to a
// neighbouring planet) and PlanetMgr::ieCheckSlidePlanet (the swipe routine) are defined in
// SlidePlanet.cpp; this header holds the swipe's arithmetic so the routine, the select
// screen's pictures and the tests agree on where the three shells stand during a drag.
//
//   const float deltaX = PlanetCarousel::SwipeFraction(pointerX - pressX);   // 300 px -> 0.2
//   const PlanetCarousel::SwipePoses poses = PlanetCarousel::PosesForSwipe(*mgr, deltaX);
//   centre->transform().SetPosition(poses.center.position);
//
// A drag of 1500 pixels carries a neighbour all the way into the centre; further is
// clamped. A release at a fraction of at least 0.23 completes the slide, anything less
// springs back.
#pragma once

#include "engine/core/Math.h"

class PlanetMgr;

namespace PlanetCarousel {

constexpr float kSwipeWidthPixels = 1500.0f;
constexpr float kCompleteFraction = 0.23f;
constexpr float kSlideSeconds = 0.25f;
constexpr float kSpringBackSeconds = 0.25f;

struct ShellPose {
    engine::Vector3 position{0.0f};  // world position
    engine::Vector3 scale{1.0f};     // local scale
};

// The centre shell, its lower neighbour (waiting on the left) and its higher neighbour
// (waiting on the right).
struct SwipePoses {
    ShellPose center, left, right;
};

// The signed drag as a fraction of the swipe width; positive to the right.
inline float SwipeFraction(float pixels) { return pixels / kSwipeWidthPixels; }

// Where the shells stand for a drag of deltaX: to the right the centre shell shrinks toward
// posRight while the left one grows into the centre; to the left the mirror image. The
// neighbour on the far side stays at its waiting pose, also after the finger turns back.
SwipePoses PosesForSwipe(const PlanetMgr& mgr, float deltaX);

}  // namespace PlanetCarousel
