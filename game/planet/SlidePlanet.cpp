/*
 * Moves the planet shells between a centre pose and two waiting poses at its sides. The swipe
 * routine runs once a frame: a press picks three shells, holding places them straight from the
 * drag distance, and the release either springs them back or hands over to SlidePlanet, which
 * animates the step and changes currentPlanet. Both animations keep their tweens in slideTweens_,
 * so whichever motion starts next can stop the earlier one first.
 */
#include "game/planet/SlidePlanet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/UIChoosePlanet.h"
#include "game/shell/GameMgr.h"
#include "game/shell/UltilsFuntion.h"
#include "game/ui/UIMgr.h"

using engine::GameObject;
using engine::Vector3;

namespace PlanetCarousel {

// For a deltaX of 0.2 the centre shell stands a fifth of the way to posRight and the left one a
// fifth of the way to posCenter, while the right one keeps its waiting pose.
SwipePoses PosesForSwipe(const PlanetMgr& mgr, float deltaX) {
    const ShellPose waitLeft{mgr.posLeft, mgr.scalePlanetLeftRight};
    const ShellPose waitRight{mgr.posRight, mgr.scalePlanetLeftRight};
    SwipePoses poses{{mgr.posCenter, mgr.scalePlanetCenter}, waitLeft, waitRight};
    // The sign only chooses the side; the distance is capped, so 1800 pixels (1.2) gives the same
    // poses as 1500.
    const float t = std::clamp(std::abs(deltaX), 0.0f, 1.0f);
    poses.center.scale = glm::mix(mgr.scalePlanetCenter, mgr.scalePlanetLeftRight, t);
    if (deltaX > 0) {
        poses.center.position = glm::mix(mgr.posCenter, mgr.posRight, t);
        poses.left = {glm::mix(mgr.posLeft, mgr.posCenter, t), glm::mix(mgr.scalePlanetLeftRight, mgr.scalePlanetCenter, t)};
    } else {
        // A deltaX of zero lands here too: t is 0, so each mix returns its starting value and the
        // result is the rest poses.
        poses.center.position = glm::mix(mgr.posCenter, mgr.posLeft, t);
        poses.right = {glm::mix(mgr.posRight, mgr.posCenter, t), glm::mix(mgr.scalePlanetLeftRight, mgr.scalePlanetCenter, t)};
    }
    return poses;
}

}  // namespace PlanetCarousel

namespace {

void Place(GameObject* shell, const PlanetCarousel::ShellPose& pose) {
    if (!shell) return;
    shell->transform().SetPosition(pose.position);
    shell->transform().SetLocalScale(pose.scale);
}

}  // namespace

void PlanetMgr::SlidePlanet(bool isSlideForward, bool iskeepCurrentPos) {
    SlidePlanet(currentPlanet, isSlideForward, iskeepCurrentPos);
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->uiMgr) return;
    if (auto* screen = dynamic_cast<UIChoosePlanet*>(gm->uiMgr->uiChoosePlanet.Get())) {
        if (isSlideForward)
            screen->OnNextPlanetEvent();
        else
            screen->OnPrevPlanetEvent();
    }
}

void PlanetMgr::SlidePlanet(PlanetType _currentPlanet, bool isSlideForward, bool _iskeepcurrentPos) {
    // The shell count is the catalogue's planet count by contract; counting the shells keeps
    // a scene started on its own (demos, tests) in range.
    const int max = trContainSurface ? trContainSurface->childCount() : 0;
    const int from = static_cast<int>(_currentPlanet);
    GameObject* outgoing = Shell(from);
    // With fewer than two shells there is no neighbour to slide to, and nothing has been changed
    // yet.
    if (!outgoing || max < 2) return;
    // A slide started during another takes over the shells; the endless spin stays.
    KillSlideTweens();
    // Stays set until the outgoing shell's scale tween completes; meanwhile the swipe routine
    // ignores new presses.
    isSlidingPlanet = true;

    // Forward means the lower index, wrapping at the ends: with 9 shells, forward from 0 goes to 8
    // and backward from 8 goes to 0.
    const int to = isSlideForward ? (from == 0 ? max - 1 : from - 1) : (from == max - 1 ? 0 : from + 1);
    GameObject* incoming = Shell(to);
    // A finished swipe skips this, so the tweens carry on from where the finger left the shells
    // instead of jumping to the starting poses.
    if (!_iskeepcurrentPos) {
        incoming->transform().SetLocalPosition(isSlideForward ? posLeft : posRight);
        outgoing->transform().SetLocalPosition(posCenter);
        incoming->transform().SetLocalScale(scalePlanetLeftRight);
        outgoing->transform().SetLocalScale(scalePlanetCenter);
    }
    auto& tweens = world()->Service<engine::TweenManager>();
    const float s = PlanetCarousel::kSlideSeconds;
    slideTweens_.push_back(tweens.LocalMove(incoming->transform(), posCenter, s).SetEase(engine::Ease::OutSine));
    slideTweens_.push_back(
        tweens.LocalMove(outgoing->transform(), isSlideForward ? posRight : posLeft, s).SetEase(engine::Ease::OutSine));
    // Changes as the slide starts, not when it ends, so readers see the incoming planet during the
    // animation.
    currentPlanet = static_cast<PlanetType>(to);

    slideTweens_.push_back(tweens.Scale(incoming->transform(), scalePlanetCenter, s).SetEase(engine::Ease::OutSine));
    slideTweens_.push_back(tweens.Scale(outgoing->transform(), scalePlanetLeftRight, s)
                               .SetEase(engine::Ease::OutSine)
                               .OnComplete([this] { isSlidingPlanet = false; }));
    // Hides the rest, including the third shell a swipe had made visible.
    for (int i = 0; i < max; ++i) Shell(i)->SetActive(i == from || i == to);
}

void PlanetMgr::KillSlideTweens() {
    for (engine::Tween& t : slideTweens_) t.Kill();
    slideTweens_.clear();
}

// The locals outlive each co_await, which is how a swipe begun in one frame is continued in later
// ones. Press, hold and release are tested in that order, so a single frame can handle all three.
engine::Routine PlanetMgr::ieCheckSlidePlanet() {
    Vector3 mousePosDown{0.0f};
    bool isStartSlide = false;
    float deltaX = 0;
    GameObject* planet_left = nullptr;
    GameObject* planet_right = nullptr;
    GameObject* planet_center = nullptr;
    const float timeback = PlanetCarousel::kSpringBackSeconds;

    for (;;) {
        const engine::Input& input = world()->input;
        const int max = trContainSurface ? trContainSurface->childCount() : 0;
        const int current = static_cast<int>(currentPlanet);

        if (input.pointerDown && UltilsFuntion::isClickOverUI(input) && !isSlidingPlanet && max >= 2 &&
            Shell(current)) {
            KillSlideTweens();  // a spring-back still running would pull the shells off the finger
            mousePosDown = {input.pointerPosition.x, input.pointerPosition.y, 0.0f};
            isStartSlide = true;
            // A press released within its own frame must not reuse the last swipe's distance.
            deltaX = 0;
            planet_center = Shell(current);
            // The neighbours wrap round: with 9 shells and current 0, the left one is 8 and the
            // right one is 1.
            planet_left = Shell(current == 0 ? max - 1 : current - 1);
            planet_right = Shell(current < max - 1 ? current + 1 : 0);
            const PlanetCarousel::SwipePoses rest = PlanetCarousel::PosesForSwipe(*this, 0);
            Place(planet_left, rest.left);
            Place(planet_right, rest.right);
            Place(planet_center, rest.center);
            for (int i = 0; i < max; ++i) {
                GameObject* shell = Shell(i);
                shell->SetActive(shell == planet_left || shell == planet_right || shell == planet_center);
            }
        }

        if (isStartSlide && input.pointerHeld) {
            deltaX = PlanetCarousel::SwipeFraction(input.pointerPosition.x - mousePosDown.x);
            const PlanetCarousel::SwipePoses poses = PlanetCarousel::PosesForSwipe(*this, deltaX);
            Place(planet_center, poses.center);
            Place(planet_left, poses.left);
            Place(planet_right, poses.right);
        }

        if (input.pointerUp && isStartSlide) {
            // The limit of 0.23 equals 345 pixels: a 300 pixel drag (0.2) springs back, a 400
            // pixel drag (about 0.27) completes.
            if (std::abs(deltaX) < PlanetCarousel::kCompleteFraction) {
                auto& tweens = world()->Service<engine::TweenManager>();
                const std::pair<GameObject*, PlanetCarousel::ShellPose> back[] = {
                    {planet_center, {posCenter, scalePlanetCenter}},
                    {planet_left, {posLeft, scalePlanetLeftRight}},
                    {planet_right, {posRight, scalePlanetLeftRight}}};
                for (const auto& [shell, pose] : back) {
                    if (!shell) continue;
                    slideTweens_.push_back(tweens.Move(shell->transform(), pose.position, timeback).SetEase(engine::Ease::Linear));
                    slideTweens_.push_back(tweens.Scale(shell->transform(), pose.scale, timeback).SetEase(engine::Ease::Linear));
                }
            } else {
                // A drag to the right brings in the left shell, the lower index, which is what
                // SlidePlanet calls forward.
                SlidePlanet(deltaX > 0, true);
            }
            isStartSlide = false;
        }
        // The glowing core stands in for the body under the shell at rest; while the shells
        // move it would show as a bare ball, so it waits until the planet is back in place.
        if (go_core_fake) {
            // Looked up afresh, since a release handled just above may have changed currentPlanet
            // in this same frame.
            GameObject* centre = Shell(static_cast<int>(currentPlanet));
            // The flag alone is not enough: during a drag or a spring-back it is false, and the
            // distance and scale checks are what reveal the displaced shell.
            const bool atRest = !isSlidingPlanet && centre &&
                                glm::length(centre->transform().localPosition() - posCenter) < 1e-3f &&
                                glm::length(centre->transform().localScale() - scalePlanetCenter) < 1e-3f;
            if (go_core_fake->activeSelf() != atRest) go_core_fake->SetActive(atRest);
        }
        co_await engine::NextFrame{};
    }
}
