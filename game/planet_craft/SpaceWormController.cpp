/*
 * Drives the worm along one long random path and digs as it goes. StartMove builds the way points
 * from the spawn position, lays the bones out and starts a path tween; that tween calls DigStep on
 * its updates and despawns the worm at the end. Awake must have recorded the bones' rest pose and
 * found the digging points first. Killing the tween in OnDisable ends both movement and digging.
 */
#include "game/planet_craft/SpaceWormController.h"

#include "engine/anim/BoneChainRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "game/planet/PlanetMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

using engine::Vector3;
namespace math = engine::math;

namespace {

// A digging point counts as touching the core when the core lies within this distance of it.
constexpr float kDigProbeRadius = 0.5f;
constexpr int kDigEvery = 4;

Vector3 Jitter(const Vector3& p, float r) { return p + engine::Random::insideUnitSphere() * r; }
Vector3 RandomDirection() { return math::SafeNormalize(engine::Random::insideUnitSphere()); }

}  // namespace

void SpaceWormController::Awake() {
    // Only the first child is searched for the rig. Without one the worm still flies and digs,
    // since each use of rig_ is checked.
    rig_ = transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject()->GetComponent<engine::BoneChainRig>() : nullptr;
    trContainBone = TransformUltil::FindTransformRecursive(transform(), "Armature");
    defPosBones.clear();
    defLocalRotations.clear();
    if (trContainBone)
        for (engine::Transform* bone : trContainBone->children()) {
            // StartMove scales from these rest values and not from the current pose, so a reused
            // worm does not shrink further with each flight. At speed 8 the divisor is 8.5, which
            // brings a bone 1.7 units out to 0.2. Positions and rotations share the index of the
            // bone among the Armature's children.
            defPosBones.push_back(bone->localPosition());
            defLocalRotations.push_back(bone->localRotation());
        }
    pointDigs.clear();
    for (const std::string& name : pointDigNames) {
        // A name that is not found is left out of the list, so DigStep can use each entry without
        // a null check.
        if (engine::Transform* t = TransformUltil::FindTransformRecursive(transform(), name))
            pointDigs.push_back(t);
        else
            engine::Log::WarnOnce("worm-dig:" + gameObject()->name + ":" + name, "SpaceWormController on '{}': no digging point '{}'",
                                  gameObject()->name, name);
    }
}

void SpaceWormController::OnEnable() { BaseWeaponController::OnEnable(); }

void SpaceWormController::OnDisable() {
    BaseWeaponController::OnDisable();
    if (engine::World* w = world()) w->Service<engine::TweenManager>().Kill(transform());
}

void SpaceWormController::StartMove() {
    // The rig stays off while the bones are placed by hand and is switched on again once the new
    // pose is complete.
    if (rig_) rig_->SetEnabled(false);
    // Only the direction of the spawn position shapes the dive, so the worm has to be spawned away
    // from the world origin.
    const Vector3 p = transform()->position();
    auto& tweens = world()->Service<engine::TweenManager>();
    tweens.Kill(transform());
    waypoints.clear();

    // Dive from the spawn side, 40 units out down to 13.
    const Vector3 side = math::SafeNormalize(p);
    for (int i = 0; i < 10; ++i) waypoints.push_back(Jitter(side * (40.0f - 3.0f * static_cast<float>(i)), 2));
    // Two passes through the body, surfacing in between.
    for (int pass = 0; pass < 2; ++pass)
        for (float depth : {8.0f, 7.0f, 5.0f, 3.0f, 6.0f, 13.0f}) waypoints.push_back(Jitter(RandomDirection() * depth, 1));
    // Away into space.
    const Vector3 away = RandomDirection();
    // j runs from 0 to 9, taking the exit from 15 to 42 units out. With ten points for the dive
    // and six for each pass, the route has 32 way points.
    for (int j = 0; j < 10; ++j) waypoints.push_back(Jitter(away * (15.0f + 3.0f * static_cast<float>(j)), 2));

    // A faster worm is laid out shorter.
    if (trContainBone)
        for (int k = 0; k < trContainBone->childCount() && k < static_cast<int>(defPosBones.size()); ++k)
            trContainBone->GetChild(k)->SetLocalPositionAndRotation(defPosBones[static_cast<size_t>(k)] / (speedMove + 0.5f),
                                                                     defLocalRotations[static_cast<size_t>(k)]);
    if (rig_) rig_->SetEnabled(true);

    tweens.Path(*transform(), waypoints, speedMove, engine::PathType::CatmullRom, 10)
        .SetEase(engine::Ease::Linear)
        .SetLookAt(0, Vector3(-1, 0, 0))
        .SetLookUpFollowsObject()  // no flip where the route runs straight up or down
        .SetSpeedBased()
        .OnUpdate([this] { DigStep(); })
        .OnComplete([this] { SimplePool::Despawn(gameObject()); });
}

void SpaceWormController::DigStep() {
    // From 0 the first update digs, sets the counter to 4 and leaves it at 3; the next three
    // updates count it down to 0 and the fifth digs again. StartMove does not reset it, so a
    // reused worm may wait up to three updates before its first dig.
    if (delayCheckDestroy <= 0) {
        // The move has just carried the whole skeleton along with the root; lay the body back
        // on the head's path before asking where its digging points are.
        if (rig_ && rig_->isActiveAndEnabled()) rig_->Solve();
        PlanetMgr* planet = PlanetMgr::instance.Get();
        for (engine::Transform* point : pointDigs) {
            const Vector3 at = point->position();
            // The probe limits voxel edits to points that touch the core, so the stretches through
            // open space change nothing.
            if (planet && engine::Physics::CheckSphere(at, kDigProbeRadius, LayermaskMgr::maskCorePlanet()))
                planet->ForceDestroyAtPos(at, radiusDig, 1, engine::VoxelEditMode::Set, PaintType::PaintSphere, radiusClearSurface, 1);
        }
        delayCheckDestroy = kDigEvery;
    }
    delayCheckDestroy -= 1;
}

}  // namespace Orbivex
