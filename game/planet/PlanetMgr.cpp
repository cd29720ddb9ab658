/*
 * Runs the planet scene in two states, home and gameplay, over a row of planet shells, one voxel
 * body, a two-pivot camera rig and the weapons. Awake caches the scene nodes that the other
 * methods test before use, Start goes to the home state, and BackToHome and EnterGameplay swap the
 * input routine and the visible body. In gameplay a per-frame routine turns a pointer press into a
 * camera orbit, a laser burn or a launch by way of UseWeapon and Launch. Damage has two halves
 * that go together: a voxel edit carves the body and a painter marks the shell around it.
 * ResetPlanet undoes both, along with heating and cool-downs.
 */
#include "game/planet/PlanetMgr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/LightningBoltEmitter.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelChunkRenderer.h"
#include "engine/voxel/VoxelGenerator.h"
#include "game/planet/PlanetLookCache.h"
#include "game/planet/PlanetSurfaceLook.h"
#include "game/planet/SurfacePainter.h"
#include "game/planet/UIGameplay.h"
#include "game/planet_strikes/AsteroidController.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/planet_strikes/LaserController.h"
#include "game/planet_strikes/LightningEmitter.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/MaterialMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/SpriteMgr.h"
#include "game/shell/Tags.h"
#include "game/shell/TransformUltil.h"
#include "game/shell/UltilsFuntion.h"
#include "game/ui/UIMgr.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace math = engine::math;

namespace {

engine::GameObject* ObjectOf(Transform* t) { return t ? t->gameObject() : nullptr; }

// The rotation whose -z looks out of the planet at `p`, so a decal lies flat on the surface.
Quaternion Outward(const Vector3& p) {
    // A point at the origin has no outward direction; it gets the identity rotation, so
    // FromToRotation is not handed a zero vector.
    const Vector3 dir = math::SafeNormalize(p);
    return dir == Vector3(0.0f) ? math::identity : math::FromToRotation(math::back, dir);
}

}  // namespace

// --- creation ---

void PlanetMgr::Awake() {
    instance = engine::Ref<PlanetMgr>(this);
    world()->time.targetFrameRate = 90;
    if (SpriteMgr* sprites = SpriteMgr::Current()) sprites->DrawPlanetPictures();
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->audioMgr) gm->audioMgr->PrepareSounds();
    Prefabs().PreLoadGamePlayPrefabs();

    // These names are a contract with the scene: a node that is not found leaves its field null,
    // and the features built on it are skipped later instead of failing here.
    Transform* root = transform();
    trContainSurface = TransformUltil::RequireTransformRecursive(root, "containSurface");
    targetPlanet = TransformUltil::RequireTransformRecursive(root, "targetPlanet");
    trContainCam = TransformUltil::RequireTransformRecursive(root, "containCam");
    if (Transform* t = TransformUltil::RequireTransformRecursive(root, "SpherePainter"))
        spherePainter = t->gameObject()->GetComponent<SurfaceSpherePainter>();
    if (Transform* t = TransformUltil::RequireTransformRecursive(root, "DecalPainter"))
        decalPainter = t->gameObject()->GetComponent<SurfaceDecalPainter>();
    laserWeapon = ObjectOf(TransformUltil::RequireTransformRecursive(root, "LaserWeapon"));
    if (Transform* t = TransformUltil::RequireTransformRecursive(root, "ThunderWeapon"))
        thunderWeapon = t->gameObject()->GetComponentInChildren<engine::LightningBoltEmitter>(true);
    // Child order matters in the rig: containCam itself carries the yaw, its first child carries
    // the pitch, and the camera is searched for below that child.
    if (trContainCam && trContainCam->childCount() > 0)
        maincam = trContainCam->GetChild(0)->gameObject()->GetComponentInChildren<engine::Camera>(true);

    // The body's parts are looked up below targetPlanet, so that node has to be found first.
    if (targetPlanet) {
        if (Transform* t = TransformUltil::RequireTransformRecursive(targetPlanet, "HullGenerator_Marching"))
            marchingCubes_Multi = t->gameObject()->GetComponent<engine::VoxelChunkRenderer>();
        if (Transform* t = TransformUltil::RequireTransformRecursive(targetPlanet, "WorldGenerator_Planet"))
            targetVoxelGenerator = t->gameObject()->GetComponent<engine::VoxelVolume>();
        go_core_fake = ObjectOf(TransformUltil::RequireTransformRecursive(targetPlanet, "go_fake_core"));
    }
    // The launch point hangs on the camera as its first child, so weapons start from the viewer's
    // side however far the camera has orbited. Without it SpawnPoint gives the world origin.
    if (maincam && maincam->transform()->childCount() > 0) trPointSpawnWeapon = maincam->transform()->GetChild(0);
    // FramePlanet overwrites the field of view, so the scene's own value is kept for BackToHome
    // and EnterGameplay to put back.
    if (maincam) defaultFieldOfView = maincam->fieldOfView;
    // A body without a world generator of its own gets the standard rocky ball.
    if (targetVoxelGenerator && !targetVoxelGenerator->generator())
        targetVoxelGenerator->SetGenerator(std::make_shared<engine::PlanetGenerator>());
    // HeatingPlanet eases the slice range with this curve, so an empty one is replaced by a smooth
    // rise from 0 to 1.
    if (cuverHeating.empty()) cuverHeating = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

    if (!MaterialMgr::Current()) {
        // The scene was started on its own (demos, tests): bring the materials ourselves.
        if (const engine::Template* t = engine::Template::Load("Manager/MaterialPrefab")) world()->Instantiate(*t);
    }
    // The gameplay screen's icons and the templates its weapon buttons check, made behind the
    // loading cover rather than on the "play" press.
    UIGameplay::Prepare();
    // The arrival action of the mode switch: hides the loading overlay, opens the select screen.
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->sceneMgr && gm->sceneMgr->callbackLoadSceneDone)
        gm->sceneMgr->callbackLoadSceneDone();
}

// Needs the nodes that Awake cached. BackToHome comes first, so the scene stands in its home state
// before the maps of the neighbouring planets are queued.
void PlanetMgr::Start() {
    BackToHome();
    MakeLooksAhead();
}

// A shell's child index is its PlanetType value, so reordering the children would reassign the
// planets. An index out of range gives null, which lets callers pass one unchecked; loops bounded
// by the child count use the result directly.
engine::GameObject* PlanetMgr::Shell(int i) const {
    if (!trContainSurface || i < 0 || i >= trContainSurface->childCount()) return nullptr;
    return trContainSurface->GetChild(i)->gameObject();
}

// --- states ---

void PlanetMgr::FramePlanet(const engine::UIRect& freePixels) {
    if (!maincam || freePixels.empty()) return;
    engine::GameObject* shell = Shell(static_cast<int>(currentPlanet));
    auto* look = shell ? shell->GetComponent<PlanetSurfaceLook>() : nullptr;
    // The look's radius is for an unscaled shell. Scaling it by x alone relies on the planet's
    // scale being uniform.
    const float radius = (look ? look->radius : 1.9f) * scalePlanetCenter.x;
    Vector3 local = maincam->transform()->localPosition();
    // The camera sits on the negative z side of its pivot, for example at -40.9, so negating z
    // gives a positive distance to the planet's centre.
    const float distance = -local.z;
    // From inside the sphere the square root below would have a negative argument, and right at
    // the surface the focal length would run to zero. The 5% margin leaves the view as it was in
    // both cases.
    if (distance <= radius * 1.05f) return;
    const float width = maincam->pixelWidth(), height = maincam->pixelHeight();
    // The disc fills this share of the free space's shorter side, leaving room for its glow.
    constexpr float kFill = 0.88f;
    // The 0.5 turns a diameter into a radius: 1000 by 600 free pixels give 0.5 * 0.88 * 600 = 264.
    const float discRadius = 0.5f * kFill * std::min(freePixels.width(), freePixels.height());
    // A sphere of radius R at distance d shows a disc of f R / sqrt(d² - R²) pixels, where f
    // is the focal length in pixels: pick f for the disc we want, then the field of view.
    const float focal = discRadius * std::sqrt(distance * distance - radius * radius) / radius;
    // The factor 57.29 turns radians into degrees. With a radius of 10, distance 40.9, a disc
    // radius of 264 and a height of 1080 pixels, focal is about 1047 and the angle about 54.6
    // degrees, well inside the clamp.
    const float fov = std::clamp(2 * std::atan(0.5f * height / focal) * 57.2957795f, 15.0f, 110.0f);
    // The clamp may have changed the angle, so the focal length is worked out again; the slide
    // below then matches the view really used.
    const float focalUsed = 0.5f * height / std::tan(fov * 0.5f / 57.2957795f);
    // Sliding the camera sideways moves the planet the other way on screen; the screen's
    // right is the camera's -x.
    const engine::Vector2 off = freePixels.center() - engine::Vector2(0.5f * width, 0.5f * height);
    // Pixels times distance over focal length gives world units at the planet's depth: 100 pixels
    // at distance 40.9 and focal length 1047 move the camera about 3.9 units.
    local.x = off.x * distance / focalUsed;
    local.y = -off.y * distance / focalUsed;
    maincam->fieldOfView = fov;
    maincam->transform()->SetLocalPosition(local);
}

void PlanetMgr::BackToHome() {
    if (maincam) maincam->transform()->SetLocalPosition({0, -2.5f, -40.9f});
    if (maincam) maincam->fieldOfView = defaultFieldOfView;
    if (targetVoxelGenerator) targetVoxelGenerator->gameObject()->SetActive(false);
    // Both input routines are stopped before one is started, so a second call, or a change of
    // state in mid-press, does not leave two of them reading the same pointer.
    StopRoutine(corouUsingWeapon);
    StopRoutine(corouSlidePlanet);
    corouSlidePlanet = StartRoutine(ieCheckSlidePlanet());
    if (trContainCam) {
        trContainCam->SetLocalRotation(math::identity);
        if (trContainCam->childCount() > 0) trContainCam->GetChild(0)->SetLocalRotation(math::Euler(15, 0, 0));
    }
    auto& tweens = world()->Service<engine::TweenManager>();
    const int count = trContainSurface ? trContainSurface->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* shell = Shell(i);
        shell->SetActive(i == static_cast<int>(currentPlanet));
        // The spin below is added to the current pose, so the rotation is put back first;
        // otherwise the axis would depend on where an earlier spin stopped.
        shell->transform().SetLocalRotation(math::Euler(def_Euler_Surface));
        // The spin repeats with no end of its own. SwitchPlanet and EnterGameplay end it by
        // killing the tweens that belong to this transform, so it has to stay keyed to the shell's
        // transform.
        tweens.LocalRotate(shell->transform(), {-90, 0, -360}, 2, engine::RotateMode::LocalAxisAdd)
            .SetSpeedBased()
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart);
    }
    if (engine::GameObject* current = Shell(static_cast<int>(currentPlanet))) {
        current->transform().SetPosition(posCenter);
        current->transform().SetLocalScale(scalePlanetCenter);
    }
    if (go_core_fake) go_core_fake->SetActive(true);
    for (int i = 0; i < count; ++i) ClearShell(i);
    RaiseSwitchPlanet();
}

void PlanetMgr::EnterGameplay() {
    isHeating = false;
    if (maincam) maincam->transform()->SetLocalPosition({0, -4, -40.9f});
    if (maincam) maincam->fieldOfView = defaultFieldOfView;
    // The slide routine must end here, or a drag meant to orbit the camera would also reach the
    // home screen's planet switching.
    StopRoutine(corouUsingWeapon);
    StopRoutine(corouSlidePlanet);
    corouUsingWeapon = StartRoutine(ieCheckUsingWeapon());
    // The body is made active before SwitchPlanet, which resets its voxel data and schedules the
    // rebuild.
    if (targetVoxelGenerator) targetVoxelGenerator->gameObject()->SetActive(true);
    // Choosing the planet already shown is not a waste: it hands the body its material, points the
    // painters at this shell and restores the undamaged state.
    SwitchPlanet(static_cast<int>(currentPlanet));
    auto& tweens = world()->Service<engine::TweenManager>();
    if (engine::GameObject* current = Shell(static_cast<int>(currentPlanet))) {
        tweens.Kill(&current->transform());
        // SwitchPlanet placed the shell in its parent's space; this applies posCenter in world
        // space, and being later it is the one that stands.
        current->transform().SetPosition(posCenter);
        current->transform().SetLocalScale(scalePlanetCenter);
    }
    if (go_core_fake) go_core_fake->SetActive(false);
    const int count = trContainSurface ? trContainSurface->childCount() : 0;
    // SwitchPlanet ended the spin of the chosen shell alone. The hidden shells were set spinning
    // by BackToHome as well, so their tweens are killed here.
    for (int i = 0; i < count; ++i) {
        tweens.Kill(&Shell(i)->transform());
        Shell(i)->transform().SetLocalRotation(math::Euler(def_Euler_Surface));
    }
}

// The index is stored as currentPlanet at the end and later used to index tables, so it has to be
// a valid PlanetType value.
void PlanetMgr::SwitchPlanet(int _index) {
    auto& tweens = world()->Service<engine::TweenManager>();
    const int count = trContainSurface ? trContainSurface->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* shell = Shell(i);
        if (i == _index) {
            shell->SetActive(true);
            // The spin is killed before the pose is set, or its next update would turn the shell
            // away again.
            tweens.Kill(&shell->transform());
            shell->transform().SetLocalRotation(math::Euler(def_Euler_Surface));
            shell->transform().SetLocalScale(scalePlanetCenter);
            shell->transform().SetLocalPosition(posCenter);
        } else if (shell->activeSelf()) {
            shell->SetActive(false);
        }
    }
    // One voxel body serves the whole row of planets; swapping its material by index is what makes
    // the carved ground match the shell around it.
    MaterialMgr* mats = MaterialMgr::Current();
    if (marchingCubes_Multi && mats && _index >= 0 && _index < static_cast<int>(mats->mat_surface_planet.size()))
        marchingCubes_Multi->SetVoxelMaterial(mats->mat_surface_planet[static_cast<size_t>(_index)].Get());
    AimPainters(_index);
    // Runs while currentPlanet still names the planet being left, which ResetPlanet relies on when
    // it restores the shell's opacity.
    ResetPlanet(_index);
    currentPlanet = static_cast<PlanetType>(_index);
}

void PlanetMgr::ResetPlanet(int _index) {
    // HeatingPlanet ends by moving the body to (500, 500, 500), so a restore has to bring it back
    // to the origin.
    if (targetPlanet) targetPlanet->SetPosition({0, 0, 0});
    isHeating = false;
    // A heating left running would blow up the planet just restored.
    tweenAlphaSurface.Kill();
    tweenSliceRange.Kill();
    ClearShell(_index);
    // The recorded burn depths describe holes in the old body; kept, they would shape how deep a
    // beam may carve into the restored one.
    laserBurn_.Clear();
    if (targetVoxelGenerator) targetVoxelGenerator->ResetData();
    // Heating writes the slice range into the material manager's own material, where it outlasts
    // the round, so the planet's starting value is written back.
    if (_index >= 0 && _index < static_cast<int>(initialSliceDefaultValue.size()))
        SetSliceRange(_index, initialSliceDefaultValue[static_cast<size_t>(_index)]);
    // In a switch this is the shell being left, which heating may have faded; it is made opaque
    // again before it is next shown. In a plain reset it is the shell on screen.
    SetShellColor(static_cast<int>(currentPlanet), 255);
    // A mark of 0 reads as a launch at world time 0, so the last round's cool-downs are dropped: a
    // weapon with an interval of 5 is ready once the clock is past 5.
    std::fill(last_mark_spawns.begin(), last_mark_spawns.end(), 0.0f);
    RaiseSwitchPlanet();
    if (trContainCam) {
        trContainCam->SetLocalRotation(math::Euler(0, -30, 0));
        if (trContainCam->childCount() > 0) trContainCam->GetChild(0)->SetLocalRotation(math::identity);
    }
    // Runs here rather than on the root so it dies with the scene and its body.
    StopRoutine(corouRegenerate);
    // Stopping the pending routine first means that two resets within half a second lead to one
    // rebuild, timed from the later reset.
    corouRegenerate = StartRoutine(ieRegenerate(0.5f));
}

engine::Routine PlanetMgr::ieRegenerate(float delay) {
    co_await engine::WaitForSeconds{delay};
    if (targetVoxelGenerator) targetVoxelGenerator->Regenerate();
}

// --- damage ---

void PlanetMgr::SetPainter(PaintType paintType, float radiusSurface, float hardness) {
    // The two painters are shared by the weapons and keep these settings until the next call, so
    // damage methods set them before painting. A paint type without a painter leaves both
    // untouched.
    engine::BasePainter* p = paintType == PaintType::PaintSphere  ? static_cast<engine::BasePainter*>(spherePainter)
                             : paintType == PaintType::PaintShape ? static_cast<engine::BasePainter*>(decalPainter)
                                                                  : nullptr;
    if (!p) return;
    p->radius = radiusSurface;
    p->hardness = hardness;
}

// The place and the direction are separate because a stroke may lie below the surface: `at` says
// where to paint, while `facing` is a point whose direction from the origin turns the decal.
void PlanetMgr::Paint(PaintType paintType, const Vector3& at, const Vector3& facing) {
    if (paintType == PaintType::PaintSphere && spherePainter)
        spherePainter->Paint(at, Outward(facing), false, 0, 0, 0);
    else if (paintType == PaintType::PaintShape && decalPainter)
        decalPainter->Paint(at, Outward(facing), false, 0, 0, 0);
}

void PlanetMgr::SphereEdit(const Vector3& c, float radiusHole, engine::VoxelEditMode mode) {
    if (targetVoxelGenerator) targetVoxelGenerator->EditSphere(c, math::identity, radiusHole, 6, 15, mode, 0);
}

void PlanetMgr::DestroyAtPos(Vector3 pos, float radiusHole, int power, engine::VoxelEditMode voxelModify,
                             PaintType paintType, float radiusSurface, float hardness) {
    // A power above 1 is spread over frames, one bite per frame, and drills inward. A power of 1
    // acts within this call, and 0 or less neither carves nor paints.
    if (power > 1)
        StartRoutine(ieDestroyAtPos(pos, radiusHole, power, voxelModify, paintType, radiusSurface, hardness));
    else
        ForceDestroyAtPos(pos, radiusHole, power, voxelModify, paintType, radiusSurface, hardness);
}

void PlanetMgr::ForceDestroyAtPos(Vector3 pos, float radiusHole, int power, engine::VoxelEditMode voxelModify,
                                  PaintType paintType, float radiusSurface, float hardness) {
    SetPainter(paintType, radiusSurface, hardness);
    // The paints compound on purpose; a Set edit repeated at the same spot changes nothing,
    // so it is made once rather than scanning the same ball again for each.
    const bool once = voxelModify == engine::VoxelEditMode::Set;
    for (int i = 0; i < power; ++i) {
        // Thunder asks for power 3 with a Set edit: the first pass carves and paints, the second
        // and third paint again without touching the voxels.
        if (i == 0 || !once) SphereEdit(pos, radiusHole, voxelModify);
        Paint(paintType, pos, pos);
    }
}

// The arguments are taken by value because the routine goes on after its caller has returned;
// references could dangle at the first wait.
engine::Routine PlanetMgr::ieDestroyAtPos(Vector3 pos, float radiusHole, int power, engine::VoxelEditMode voxelModify,
                                          PaintType paintType, float radiusSurface, float hardness) {
    SetPainter(paintType, radiusSurface, hardness);
    float interpolate = 0;
    for (int i = 0; i < power; ++i) {
        // Each bite moves 2% of the way to the centre, starting with the first. From a hit 10
        // units out, power 5 carves at depths 0.2, 0.4, 0.6, 0.8 and 1.0; from the 50th bite on
        // the clamp holds it at the centre.
        interpolate += 0.02f;
        // Read again in each pass, because the body can be moved while the routine is waiting.
        const Vector3 centre = targetPlanet ? targetPlanet->position() : Vector3(0.0f);
        const Vector3 c = glm::mix(pos, centre, std::clamp(interpolate, 0.0f, 1.0f));
        SphereEdit(c, radiusHole, voxelModify);
        // The decal keeps the direction of the original hit; the carve point nears the centre,
        // where a direction taken from it would vanish.
        Paint(paintType, c, pos);
        co_await engine::NextFrame{};
    }
}

// Marks the shell without carving the body, for impacts that should leave a stain but no hole.
void PlanetMgr::ClearSurfaceAtPos(Vector3 pos, PaintType paintType, float radiusSurface, float hardness) {
    if (paintType != PaintType::PaintShape && paintType != PaintType::PaintSphere) return;
    SetPainter(paintType, radiusSurface, hardness);
    Paint(paintType, pos, pos);
}

void PlanetMgr::LaserDestroy() {
    if (!laserWeapon) return;
    // The burn follows the emitter's own forward axis and not the pointer, so HoldLaser has to aim
    // the emitter before it calls this.
    const Transform& t = laserWeapon->transform();
    const auto hit = engine::Physics::Raycast(t.position(), t.forward(), 200, LayermaskMgr::maskCoreShieldMix());
    if (!hit) return;
    engine::GameObject* other = hit->transform() ? hit->transform()->gameObject() : nullptr;
    // A shield takes the burn in place of the planet: the controller above it in the hierarchy
    // loses health, and nothing is carved or painted.
    if (other && other->CompareTag(Tags::Shield)) {
        if (auto* weapon = other->GetComponentInParent<Orbivex::BaseWeaponController>()) weapon->TakeDamage(GameConfig::Damage_Laser);
    } else {
        // The burn scorches where the beam meets the body, but carves no deeper along the
        // beam than a held burn may have reached by now.
        constexpr float bite = 1.1f;
        // The jitter of up to 0.19 units roughens the burn's edge, so that a beam held still does
        // not stamp one perfect circle.
        const Vector3 at = hit->point + engine::Random::insideUnitSphere() * 0.19f;
        const Vector3 carve = laserBurn_.Limit(t.position(), math::SafeNormalize(t.forward()), at, bite,
                                               static_cast<float>(world()->time.deltaTime), world()->time.time);
        SetPainter(PaintType::PaintShape, 1.2f, 1);
        SphereEdit(carve, bite, engine::VoxelEditMode::Set);
        Paint(PaintType::PaintShape, at, at);
    }
    // The burst sits at the true hit point, without the jitter, and shows for a shield as well as
    // for the planet.
    SpawnPrefab(PrefabName::BaseEffectExplosion, hit->point, Outward(hit->point));
}

void PlanetMgr::HeatingPlanet() {
    // The flag stays set after the explosion too, so a further call does nothing until ResetPlanet
    // or EnterGameplay clears it.
    if (isHeating) return;
    isHeating = true;
    tweenAlphaSurface.Kill();
    tweenSliceRange.Kill();
    // The tweens write straight into these members, and the update callbacks pass the values on to
    // the materials. They must start from full opacity and the planet's own slice value, not from
    // where an earlier heating stopped.
    alphaSurfaceValue = 255;
    auto& tweens = world()->Service<engine::TweenManager>();
    tweenAlphaSurface = tweens.To(&alphaSurfaceValue, 30, timeHeat)
                            .SetTarget(this)
                            .SetEase(engine::Ease::Linear)
                            .OnUpdate([this] { SetShellColor(static_cast<int>(currentPlanet), alphaSurfaceValue); });
    // Needs an entry for the current planet in initialSliceDefaultValue.
    sliceRangeValue = initialSliceDefaultValue[static_cast<size_t>(currentPlanet)];
    tweenSliceRange = tweens.To(&sliceRangeValue, 8.8f, timeHeat)
                          .SetTarget(this)
                          .SetEase(cuverHeating)
                          .OnUpdate([this] { SetSliceRange(static_cast<int>(currentPlanet), sliceRangeValue); })
                          .OnComplete([this] {
                              // The body is moved far out of view instead of being destroyed, so
                              // ResetPlanet can bring the same object back. The explosion then
                              // plays at the origin, where it stood.
                              if (targetPlanet) targetPlanet->SetPosition({500, 500, 500});
                              RaiseSwitchPlanet();
                              SpawnPrefab(PrefabName::EffectExplosionPlanet, {0, 0, 0}, math::identity);
                          });
}

// --- weapon input ---

namespace {

// A press exactly one interval after a launch must read as too early however the frame
// times summed in floating point; a tenth of a millisecond is far below one frame.
constexpr double kLaunchSlack = 1e-4;

// The pitch pivot's angle as the drag works with it: (-270, 270), in practice [-90, 90].
float WrapPitch(float angle) {
    // fmod keeps the sign, so the remainder lies strictly between -360 and 360. A pitch of -10
    // that is read back as 350 becomes -10 again; without this, the clamp in DragOrbit would turn
    // 350 into 90 and the camera would jump.
    const float a = std::fmod(angle, 360.0f);
    if (a <= -270.0f) return a + 360.0f;
    if (a >= 270.0f) return a - 360.0f;
    return a;
}

// The scatter lies in the world's xy plane and does not turn with the camera.
Vector3 DiscOffset(float r) {
    const engine::Vector2 d = engine::Random::insideUnitCircle() * r;
    return {d.x, d.y, 0.0f};
}

Vector3 BallOffset(float r) { return engine::Random::insideUnitSphere() * r; }

}  // namespace

// The order within a frame matters: the press sets the flags that the drag and laser lines test,
// so a laser burns from its first frame, and the release comes last to clear them. The loop ends
// when its routine is stopped.
engine::Routine PlanetMgr::ieCheckUsingWeapon() {
    for (;;) {
        const engine::Input& input = world()->input;
        if (input.pointerDown) PressWeapon(input);
        if (isRotatePlanet && input.pointerHeld) DragOrbit(input);
        if (isUsingWeapon && input.pointerHeld && weaponSelected == WeaponType::Laser) HoldLaser(input);
        if (input.pointerUp) ReleaseWeapon();
        co_await engine::NextFrame{};
    }
}

Vector3 PlanetMgr::PointerWorldPoint(const engine::Input& input) const {
    // The depth of 20 just picks a point on the pointer's ray; the callers use the direction
    // towards it. They also check that there is a camera first.
    return maincam->ScreenToWorldPoint({input.pointerPosition.x, input.pointerPosition.y, 20.0f});
}

void PlanetMgr::PressWeapon(const engine::Input& input) {
    // Despite the function's name, true is used here to mean that the pointer is clear of the
    // interface.
    const bool pointerFree = UltilsFuntion::isClickOverUI(input);
    if (maincam) {
        const Vector3 origin = maincam->transform()->position();
        const Vector3 dir = PointerWorldPoint(input) - origin;
        const auto hit = engine::Physics::Raycast(origin, dir, 350, LayermaskMgr::maskCorePlanet());
        // A press into a hole the player burnt is still a press on the planet.
        Vector3 point{0.0f};
        // On a ray hit the comma expression copies the hit point and yields true. Otherwise
        // PointOverDisc decides and fills the point itself, and it needs the direction at unit
        // length.
        const bool onPlanet = hit ? (point = hit->point, true) : PointOverDisc(origin, math::SafeNormalize(dir), point);
        if (!onPlanet) {
            isRotatePlanet = true;
        } else {
            const int w = static_cast<int>(weaponSelected);
            // The range check keeps out None and other values without a launch mark, because
            // LaunchGateOpen indexes last_mark_spawns unchecked.
            if (pointerFree && w >= 0 && w < static_cast<int>(last_mark_spawns.size())) UseWeapon(weaponSelected, point);
            isRotatePlanet = false;
        }
    } else {
        isRotatePlanet = false;
    }
    // The pointer and both camera angles are recorded at the press, and the drag is measured from
    // them each frame, so rounding does not build up and a dropped frame loses nothing.
    startMarkInputPos = {input.pointerPosition.x, input.pointerPosition.y, 0.0f};
    if (trContainCam) {
        if (trContainCam->childCount() > 0) currentAngleX = WrapPitch(trContainCam->GetChild(0)->localEulerAngles().x);
        currentAngleY = trContainCam->localEulerAngles().y;
    }
    isUsingWeapon = !isRotatePlanet;
    // Comes after the choice above to override it: a press on the interface starts neither an
    // orbit nor a burn, wherever the planet lies behind it.
    if (!pointerFree) {
        isRotatePlanet = false;
        isUsingWeapon = false;
    }
}

void PlanetMgr::DragOrbit(const engine::Input& input) {
    if (!trContainCam) return;
    // The scale is 0.05 degrees per pixel, so a drag of 200 pixels turns the camera 10 degrees.
    // The pitch stops at 90 either way, which keeps the view from tipping over a pole.
    deltaMousePos = (input.pointerPosition - engine::Vector2(startMarkInputPos.x, startMarkInputPos.y)) * 0.05f;
    trContainCam->SetLocalRotation(math::Euler(0, currentAngleY + deltaMousePos.x, 0));
    if (trContainCam->childCount() > 0)
        trContainCam->GetChild(0)->SetLocalRotation(math::Euler(std::clamp(currentAngleX - deltaMousePos.y, -90.0f, 90.0f), 0, 0));
}

void PlanetMgr::HoldLaser(const engine::Input& input) {
    if (!maincam || !laserWeapon || !trContainCam) return;
    const Vector3 origin = maincam->transform()->position();
    Vector3 dir = PointerWorldPoint(input) - origin;
    // On a touch screen the burn sits above the finger, which would hide it; a mouse pointer
    // hides nothing, so there the beam burns right under it.
    if (input.isTouchDevice) dir += 3.5f * math::SafeNormalize(trContainCam->up());
    // Uses the same mask as LaserDestroy, so the drawn beam and the burn stop at the same kinds of
    // object.
    const auto hit = engine::Physics::Raycast(origin, dir, 350, LayermaskMgr::maskCoreShieldMix());
    Vector3 end{0.0f};
    if (hit) {
        end = hit->point;
    } else if (!PointOverDisc(origin, math::SafeNormalize(dir), end)) {
        // Off the planet the beam is just hidden. isUsingWeapon stays set, so it lights again when
        // the held pointer comes back.
        if (laserWeapon->activeSelf()) laserWeapon->SetActive(false);
        return;
    }
    if (!laserWeapon->activeSelf()) laserWeapon->SetActive(true);
    targetMousePos = end;
    // The emitter is aimed before LaserDestroy, which casts its ray along the emitter's forward
    // axis.
    if (auto* laser = laserWeapon->GetComponent<Orbivex::LaserController>()) laser->SetLaserToPos(end, 0);
    LaserDestroy();
}

bool PlanetMgr::PointOverDisc(const Vector3& origin, const Vector3& dir, Vector3& inside) const {
    if (!targetVoxelGenerator) return false;
    // Through a hole the ray can miss the body while the finger is still over the planet:
    // the beam then runs into the hole, to where its line passes nearest the centre.
    float radius = targetVoxelGenerator->halfExtent();
    // The planet's radius is tighter than the volume's half extent, which stands in when the
    // generator is of another type.
    if (auto planet = std::dynamic_pointer_cast<const engine::PlanetGenerator>(targetVoxelGenerator->generator()))
        radius = planet->radius;
    const Vector3 centre = targetVoxelGenerator->transform()->position();
    // This is the distance along the ray to the point nearest the centre, valid for a unit
    // direction. From (3, 0, -40) looking along +z at a centre in the origin, it is 40 and the
    // point is (3, 0, 0), which counts for a radius of 3 or more.
    const float along = glm::dot(centre - origin, dir);
    // The planet lies behind or beside the ray's start, so the pointer cannot be over it.
    if (along <= 0) return false;
    // Written before the radius test, so the caller may use it only when the result is true.
    inside = origin + dir * along;
    return glm::length(inside - centre) <= radius;
}

void PlanetMgr::ReleaseWeapon() {
    if (weaponSelected == WeaponType::Laser && laserWeapon) laserWeapon->SetActive(false);
    isRotatePlanet = false;
    isUsingWeapon = false;
}

bool PlanetMgr::LaunchGateOpen(WeaponType weapon) const {
    const float* interval = GameConfig::IntervalSpawnWeaponOrbivex.find(weapon);
    // A weapon with no interval in the table is treated as not launchable, rather than as having
    // no cool-down.
    if (!interval) return false;
    const float last = last_mark_spawns[static_cast<size_t>(weapon)];
    // With an interval of 2 and a launch at 10, the gate opens just after 12.0001. The mark is a
    // float while the clock is a double, hence the slack.
    return world()->time.time - static_cast<double>(last) > static_cast<double>(*interval) + kLaunchSlack;
}

Vector3 PlanetMgr::SpawnPoint() const { return trPointSpawnWeapon ? trPointSpawnWeapon->position() : Vector3(0.0f); }

// Answers whether a launch could put something in the scene; the cool-down is left to
// LaunchGateOpen.
bool PlanetMgr::CanLaunch(WeaponType weapon) {
    PrefabsMgr& prefabs = Prefabs();
    auto any = [](const std::vector<PrefabInfo*>& list) {
        return std::any_of(list.begin(), list.end(), [](PrefabInfo* info) { return info && info->ObjectPrefab(); });
    };
    switch (weapon) {
        case WeaponType::Laser: return laserWeapon != nullptr;
        case WeaponType::Thunder: return true;  // the strike itself carves; nothing has to be spawned
        case WeaponType::Meteorite: return any(prefabs.listAsteroid);
        case WeaponType::MeteoriteShower: return any(prefabs.listSmallMeteorites);
        default: break;
    }
    const auto name = LaunchTemplate(weapon);
    return name && prefabs.GetPrefab(*name);
}

// Must name the same template that Launch spawns for the weapon, or CanLaunch would vouch for the
// wrong one; the names differ in places, as with Bomb and ElectricBomb. Weapons that CanLaunch
// settles in its own switch have no entry.
std::optional<PrefabName> PlanetMgr::LaunchTemplate(WeaponType weapon) {
    switch (weapon) {
        case WeaponType::BigRocket: return PrefabName::BigRocket;
        case WeaponType::LaserShip1: return PrefabName::LaserShip1;
        case WeaponType::SmallRocket: return PrefabName::SmallRocket;
        case WeaponType::LaserShip2: return PrefabName::LaserShip2;
        case WeaponType::ShipShield: return PrefabName::ShipShield;
        case WeaponType::WarShip1: return PrefabName::Warship1;
        case WeaponType::Bomb: return PrefabName::ElectricBomb;
        case WeaponType::MachineDragon: return PrefabName::MachineDragon;
        case WeaponType::Blackhole: return PrefabName::BlackHole;
        case WeaponType::SuperLaserShip: return PrefabName::LaserShipDestroyPlanet;
        case WeaponType::SpaceWorm: return PrefabName::SpaceWorm;
        default: return std::nullopt;
    }
}

void PlanetMgr::UseWeapon(WeaponType weapon, const Vector3& hit) {
    if (weapon == WeaponType::None) return;
    // The laser has neither gate nor cool-down. The press just brings the emitter to the launch
    // point, and HoldLaser burns for as long as the pointer is held.
    if (weapon == WeaponType::Laser) {
        if (laserWeapon) laserWeapon->transform().SetPosition(SpawnPoint());
        return;
    }
    if (!LaunchGateOpen(weapon)) return;
    const float now = static_cast<float>(world()->time.time);
    // Only a launch that put something in the scene takes the launch mark and starts the
    // cool-down: a weapon whose template is missing, or whose spawn failed, stays ready.
    if (!Launch(weapon, hit)) return;
    last_mark_spawns[static_cast<size_t>(weapon)] = now;
    StartCountdown(weapon);
}

bool PlanetMgr::Launch(WeaponType weapon, const Vector3& hit) {
    const Vector3 spawn = SpawnPoint();
    // Most weapons get the exact hit as both target points and no offset; the small rockets fill
    // the three parts differently.
    const WeaponLaunch atHit{hit, hit, Vector3(0.0f)};
    switch (weapon) {
        case WeaponType::BigRocket: {
            const Quaternion facing = math::LookRotation(math::SafeNormalize(hit - spawn));
            engine::GameObject* rocket = SpawnWeapon(PrefabName::BigRocket, spawn, atHit, facing);
            if (!rocket) return false;
            if (auto* body = rocket->GetComponent<engine::Rigidbody>()) {
                body->SetVelocity(Vector3(0.0f));
                // Spin left on the body would turn the rocket off its line, so motion is cleared
                // before it gets its speed along the axis it was spawned facing.
                body->SetAngularVelocity(Vector3(0.0f));
                body->SetVelocity(rocket->transform().forward() * 7.5f);
            }
            return true;
        }
        case WeaponType::LaserShip1: {
            // The ship ignores the launch point: it appears 35 units from the origin, straight
            // above the hit, and looks back at the centre. A hit at (0, 0, 10) puts it at (0, 0,
            // 35) facing -z.
            const Vector3 at = math::SafeNormalize(hit) * 35.0f;
            return SpawnWeapon(PrefabName::LaserShip1, at, atHit, math::LookRotation(math::SafeNormalize(-at))) != nullptr;
        }
        case WeaponType::Meteorite: {
            engine::GameObject* obj = SimplePool::Spawn(Prefabs().GetRandomAsteroid(), spawn + DiscOffset(1), math::identity);
            if (!obj) return false;
            if (auto* a = obj->GetComponent<Orbivex::AsteroidController>()) a->SetVelocity(hit);
            return true;
        }
        case WeaponType::SmallRocket: {
            // Each rocket draws a new bound, so the salvo has 4 to 6 rockets, 5 the likeliest.
            bool any = false;
            // The bound is drawn again at each test. After four rockets a fifth follows in 2 of 3
            // cases, and after five a sixth in 1 of 3, so the odds for 4, 5 and 6 are 3/9, 4/9 and
            // 2/9.
            for (int count = 0; count < engine::Random::Range(4, 7); ++count) {
                const Vector3 d = DiscOffset(0.35f);
                // The spawn has to stand left of the `||`; the other way round, one success would
                // short-circuit the rest and the salvo would be a single rocket.
                any = SpawnWeapon(PrefabName::SmallRocket, spawn + d, {hit, hit + BallOffset(1), d}) || any;
            }
            return any;
        }
        case WeaponType::LaserShip2: return SpawnWeapon(PrefabName::LaserShip2, spawn + DiscOffset(1), atHit) != nullptr;
        case WeaponType::ShipShield: return SpawnWeapon(PrefabName::ShipShield, spawn + DiscOffset(1), atHit) != nullptr;
        case WeaponType::WarShip1: return SpawnWeapon(PrefabName::Warship1, spawn + DiscOffset(1), atHit) != nullptr;
        case WeaponType::Bomb: return SpawnWeapon(PrefabName::ElectricBomb, spawn + BallOffset(1), atHit) != nullptr;
        case WeaponType::MachineDragon: return SpawnWeapon(PrefabName::MachineDragon, spawn + DiscOffset(1), atHit) != nullptr;
        case WeaponType::Blackhole:
            // Lifted half a unit off the surface, along the direction from the planet's centre.
            return SpawnPrefab(PrefabName::BlackHole, hit + 0.5f * math::SafeNormalize(hit), math::identity) != nullptr;
        case WeaponType::MeteoriteShower: {
            bool any = false;
            // Drawn once before the loop, unlike the rocket salvo, so 4, 5, 6 and 7 meteorites are
            // equally likely.
            const int n = engine::Random::Range(4, 8);
            for (int i = 0; i < n; ++i) {
                engine::GameObject* obj = SimplePool::Spawn(Prefabs().GetRandomSmallMeteorite(), spawn + DiscOffset(2), math::identity);
                if (!obj) continue;
                any = true;
                if (auto* a = obj->GetComponent<Orbivex::AsteroidController>()) a->SetRandomVelocity(hit + BallOffset(3));
            }
            return any;
        }
        case WeaponType::Thunder: {
            const Vector3 camUp = maincam ? math::SafeNormalize(maincam->transform()->up()) : math::up;
            // The bolt starts 9 units below the launch point as the camera sees it, so it rises
            // into view from the lower edge.
            Orbivex::ActiveLightningInTime(thunderWeapon, 0.2f, spawn - 9.0f * camUp, hit);
            SpawnPrefab(PrefabName::EffectThunderExplosion, hit, math::identity);
            ForceDestroyAtPos(hit, 1.1f, 3, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.2f, 1);
            // The strike has already carved, so it counts as a launch even if its explosion effect
            // could not be spawned.
            return true;
        }
        case WeaponType::SuperLaserShip:
            return SpawnWeapon(PrefabName::LaserShipDestroyPlanet, spawn + DiscOffset(1), atHit) != nullptr;
        case WeaponType::SpaceWorm: return SpawnWeapon(PrefabName::SpaceWorm, spawn + DiscOffset(3), atHit) != nullptr;
        default: return false;
    }
}

engine::GameObject* PlanetMgr::SpawnWeapon(PrefabName name, const Vector3& pos, const WeaponLaunch& launch,
                                           const Quaternion& rot) {
    engine::GameObject* obj = SpawnPrefab(name, pos, rot);
    if (!obj) return nullptr;
    auto& starters = Starters();
    // What happens after the spawn is up to the start call registered for this template. Without
    // one the object is still returned, so the launch counts and takes the cool-down. The two
    // names excepted from the warning are spawned already facing their target.
    if (auto it = starters.find(name); it != starters.end() && it->second)
        it->second(*obj, launch);
    else if (name != PrefabName::BigRocket && name != PrefabName::LaserShip1)
        engine::Log::WarnOnce("planet-starter:" + std::to_string(static_cast<int>(name)),
                              "'{}' has no start call registered; it stays where it was spawned", obj->name);
    return obj;
}

// Just tells the listeners; the cool-down itself is enforced by the launch mark that UseWeapon
// sets.
void PlanetMgr::StartCountdown(WeaponType weapon) {
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->gameEvents) gm->gameEvents->onWeaponLaunched.Invoke(weapon);
}

std::map<PrefabName, PlanetMgr::WeaponStarter>& PlanetMgr::Starters() {
    // A function-local static is built on first use, so start calls can be registered from other
    // files' static initialisers whatever order those run in.
    static std::map<PrefabName, WeaponStarter> starters;
    return starters;
}

// A later registration replaces an earlier one, and an empty function counts as none, because
// SpawnWeapon tests it before calling.
void PlanetMgr::SetWeaponStarter(PrefabName name, WeaponStarter starter) { Starters()[name] = std::move(starter); }

// --- helpers ---

void PlanetMgr::MakeLooksAhead() const {
    const int count = trContainSurface ? trContainSurface->childCount() : 0;
    if (count == 0) return;
    std::vector<PlanetLooks::Look> looks;
    const auto add = [&](int i) {
        // The double modulo wraps negative indices too: with 9 shells, -1 becomes 8, where a plain
        // % would leave -1.
        if (engine::GameObject* shell = Shell((i % count + count) % count))
            for (const PlanetSurfaceLook* look : shell->GetComponentsInChildren<PlanetSurfaceLook>(true))
                looks.push_back(look->look());
    };
    // The shown planet's maps are made already; listing them has them saved to disk too.
    const int shown = static_cast<int>(currentPlanet);
    add(shown);
    // The maps one swipe away are made first, and at normal priority: a busy machine must
    // not leave them for the switch to draw.
    size_t urgent = looks.size();
    // Walks outward on both sides. With 9 shells d runs from 1 to 4 and adds two each time; with
    // 8, the shell at d = 4 is the same from either side and is added once.
    for (int d = 1; 2 * d <= count; ++d) {
        add(shown + d);
        if (2 * d < count) add(shown - d);
        // After the first step the list holds the shown planet and its direct neighbours, and that
        // length marks the urgent part. The order of the list must therefore be kept.
        if (d == 1) urgent = looks.size();
    }
    PlanetLookCache::MakeAhead(std::move(looks), urgent);
}

void PlanetMgr::ClearShell(int i) {
    engine::GameObject* shell = Shell(i);
    if (!shell) return;
    // The true includes inactive objects, which matters because BackToHome clears hidden shells as
    // well.
    for (engine::PaintableTexture* p : shell->GetComponentsInChildren<engine::PaintableTexture>(true)) p->Clear();
}

void PlanetMgr::AimPainters(int i) {
    std::vector<engine::Ref<engine::PaintableTexture>> targets;
    if (engine::GameObject* shell = Shell(i))
        for (engine::PaintableTexture* p : shell->GetComponentsInChildren<engine::PaintableTexture>(true))
            targets.emplace_back(p);
    // The lists are replaced, not extended, so the planet left behind takes no more paint. An
    // index without a shell leaves the painters with nothing to mark.
    if (spherePainter) spherePainter->targets = targets;
    if (decalPainter) decalPainter->targets = targets;
}

void PlanetMgr::SetShellColor(int i, int alpha) {
    engine::GameObject* shell = Shell(i);
    if (!shell) return;
    // The clamp comes before the narrowing cast, since an alpha of 300 would otherwise wrap round
    // to 44.
    if (auto* r = shell->GetComponent<engine::MeshRenderer>(); r && r->sharedMaterial())
        r->material()->SetColor(engine::Color::FromBytes(255, 255, 255, static_cast<uint8_t>(std::clamp(alpha, 0, 255))));
}

void PlanetMgr::SetSliceRange(int i, float value) {
    MaterialMgr* mats = MaterialMgr::Current();
    if (!mats || i < 0 || i >= static_cast<int>(mats->mat_surface_planet.size())) return;
    // This is the material that SwitchPlanet hands to the voxel body, so the change shows there
    // and stays until it is written again.
    if (const auto& m = mats->mat_surface_planet[static_cast<size_t>(i)].Get()) m->SetFloat("_SliceRange", value);
}

void PlanetMgr::RaiseSwitchPlanet() {
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->gameEvents) gm->gameEvents->onSwitchPlanet.Invoke();
}

engine::GameObject* PlanetMgr::SpawnPrefab(PrefabName name, const Vector3& pos, const Quaternion& rot) {
    const engine::Template* t = Prefabs().GetPrefab(name);
    // A missing template and a failed spawn both come back as null, which is how Launch learns
    // that nothing entered the scene.
    return t ? SimplePool::Spawn(t, pos, rot) : nullptr;
}

PrefabsMgr& PlanetMgr::Prefabs() {
    // Looked up afresh on each call, so the root's registry takes over from the local table as
    // soon as there is one.
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->prefabMgr) return *gm->prefabMgr;
    // Without the root (the scene started on its own) the registry's own table serves.
    static PrefabsMgr table(nullptr);
    return table;
}
