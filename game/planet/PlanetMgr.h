// The controller of the planet mode, on the root object of the "Astrivex" scene. It holds
// the planet rig (nine surface shells under "containSurface" in PlanetType order, the voxel
// body "targetPlanet" with "WorldGenerator_Planet", "HullGenerator_Marching" and
// "go_fake_core", the camera rig "containCam" -> pitch pivot -> camera -> weapon spawn
// point, the two painters, the laser and the thunder bolt), all found by name below its own
// object when it wakes. It switches between the select state (a spinning shell over a
// static core, the swipe routine) and the gameplay state (a live, carvable body, the weapon
// input routine), and it is the one place weapons damage the planet through:
//
//   PlanetMgr::instance->DestroyAtPos(hit, 1.3f, 3, engine::VoxelEditMode::Set,
//                                     PaintType::PaintShape, 1.6f, 1);   // spread over 3 frames
//   PlanetMgr::instance->ForceDestroyAtPos(hit, 1.1f, 1, engine::VoxelEditMode::Set,
//                                          PaintType::PaintShape, 1.2f, 1);   // right now
//   PlanetMgr::instance->ClearSurfaceAtPos(hit, PaintType::PaintSphere, 2.0f, 1);   // paint only
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/LaserBurnDepth.h"
#include "game/planet/PaintType.h"
#include "game/shell/PlanetType.h"
#include "game/shell/PrefabName.h"
#include "game/shell/WeaponType.h"

namespace engine {
class Camera;
class LightningBoltEmitter;
class PaintableTexture;
class Transform;
class VoxelChunkRenderer;
}  // namespace engine
class PrefabsMgr;
class SurfaceSpherePainter;
class SurfaceDecalPainter;

class PlanetMgr : public engine::Component {
public:
    static inline engine::Ref<PlanetMgr> instance;

    WeaponType weaponSelected = WeaponType::None;
    engine::Transform* trContainSurface = nullptr;
    engine::VoxelChunkRenderer* marchingCubes_Multi = nullptr;
    engine::VoxelVolume* targetVoxelGenerator = nullptr;
    engine::GameObject* laserWeapon = nullptr;
    engine::LightningBoltEmitter* thunderWeapon = nullptr;
    engine::Vector3 targetMousePos{0.0f};
    engine::Camera* maincam = nullptr;
    int texture_width = 0, texture_height = 0;
    std::vector<engine::Color> colorsMainTex;
    SurfaceSpherePainter* spherePainter = nullptr;
    SurfaceDecalPainter* decalPainter = nullptr;
    bool isRotatePlanet = false;
    engine::Transform* targetPlanet = nullptr;
    engine::Transform* trContainCam = nullptr;
    std::vector<float> last_mark_spawns = std::vector<float>(16, 0.0f);
    std::vector<float> initialSliceDefaultValue{7.0f, 7.0f, 7.0f, 7.2f, 7.4f, 7.0f, 7.7f, 7.5f, 7.7f};
    PlanetType currentPlanet = PlanetType::Earth;
    engine::RoutineHandle corouUsingWeapon;
    engine::Vector3 posLeft{-30.0f, -0.15f, -0.15f};
    engine::Vector3 posRight{30.0f, -0.15f, -0.15f};
    engine::Vector3 posCenter{-0.15f, -0.15f, -0.15f};
    engine::Vector3 scalePlanetCenter{5.51f, 5.51f, 5.51f};
    engine::Vector3 scalePlanetLeftRight{2.0f, 2.0f, 2.0f};
    engine::Vector3 def_Euler_Surface{-90.0f, 0.0f, 0.0f};
    bool isSlidingPlanet = false;
    engine::GameObject* go_core_fake = nullptr;
    engine::RoutineHandle corouSlidePlanet;
    engine::Transform* trPointSpawnWeapon = nullptr;
    engine::Tween tweenSliceRange, tweenAlphaSurface;
    float sliceRangeValue = 0.0f;
    int alphaSurfaceValue = 255;
    float timeHeat = 15.0f;
    engine::AnimationCurve cuverHeating;
    bool isHeating = false;
    int remainActionDestroy = 2;
    std::deque<std::function<void()>> queueDestroy;
    engine::Vector3 startMarkInputPos{0.0f};
    engine::Vector2 deltaMousePos{0.0f};
    float currentAngleX = 0.0f, currentAngleY = 0.0f;
    int cnt_test = 0;
    bool isUsingWeapon = false;

    void Awake() override;
    void Start() override;

    // States and planets.
    void EnterGameplay();
    void BackToHome();
    void SwitchPlanet(int _index);
    void ResetPlanet(int _index);
    // Frames the current planet in the part of the screen the shown screen leaves free
    // (pixels, origin bottom-left): it fills most of that space, centred in it, whatever the
    // screen's shape. The screens call it as they lay out; the camera keeps its distance and
    // orbit, only its field of view and its sideways offset change.
    void FramePlanet(const engine::UIRect& freePixels);

    // Damage.
    void DestroyAtPos(engine::Vector3 pos, float radiusHole, int power, engine::VoxelEditMode voxelModify,
                      PaintType paintType, float radiusSurface, float hardness);
    void ForceDestroyAtPos(engine::Vector3 pos, float radiusHole, int power, engine::VoxelEditMode voxelModify,
                           PaintType paintType, float radiusSurface, float hardness);
    void ClearSurfaceAtPos(engine::Vector3 pos, PaintType paintType, float radiusSurface, float hardness);
    void LaserDestroy();
    void HeatingPlanet();

    // The planet carousel of the select state: one step to the neighbour, updating the select
    // screen too, or the bare slide from _currentPlanet (the swipe routine and tests).
    void SlidePlanet(bool isSlideForward, bool iskeepCurrentPos);
    void SlidePlanet(PlanetType _currentPlanet, bool isSlideForward, bool _iskeepcurrentPos);

    // What a launched weapon needs to start flying once it has been taken from the pool.
    struct WeaponLaunch {
        engine::Vector3 hit{0.0f};          // where the pointer ray met the planet
        engine::Vector3 target{0.0f};       // where to fly (hit, or hit scattered for a salvo)
        engine::Vector3 curveOffset{0.0f};  // sideways offset of a curved flight
    };
    using WeaponStarter = std::function<void(engine::GameObject&, const WeaponLaunch&)>;
    // The start call of a weapon whose controller lives with its own module (rockets, craft,
    // bombs, creatures): the module registers it with its components. A spawned weapon
    // without a starter stays where it was spawned, with one log line.
    static void SetWeaponStarter(PrefabName name, WeaponStarter starter);

    // Whether a press on the planet with `weapon` can put anything in the scene: its
    // templates load (the laser is the scene's own beam; thunder carves without a spawn).
    // The weapon bar shows the others as not available.
    bool CanLaunch(WeaponType weapon);

    // Routines.
    engine::Routine ieDestroyAtPos(engine::Vector3 pos, float radiusHole, int power, engine::VoxelEditMode voxelModify,
                                   PaintType paintType, float radiusSurface, float hardness);
    engine::Routine ieCheckUsingWeapon();
    engine::Routine ieCheckSlidePlanet();

    // The camera's field of view as the scene authored it; each state starts from it.
    float defaultFieldOfView = 50.0f;
    // The shell of planet i (child i of trContainSurface), or null.
    engine::GameObject* Shell(int i) const;
    // The running regeneration after a reset, if any.
    engine::RoutineHandle corouRegenerate;

private:
    // The four blocks of the weapon input loop.
    void PressWeapon(const engine::Input& input);
    void DragOrbit(const engine::Input& input);
    void HoldLaser(const engine::Input& input);
    void ReleaseWeapon();
    // Whether the ray from `origin` along the unit vector `dir` crosses the planet's disc
    // (the body's generated radius round its centre); `inside` is then where the ray passes
    // nearest the centre.
    bool PointOverDisc(const engine::Vector3& origin, const engine::Vector3& dir, engine::Vector3& inside) const;
    // The world point under the pointer at depth 20 in front of the camera.
    engine::Vector3 PointerWorldPoint(const engine::Input& input) const;
    // The launch table: what a press on the planet at `hit` does with `weapon`.
    void UseWeapon(WeaponType weapon, const engine::Vector3& hit);
    bool LaunchGateOpen(WeaponType weapon) const;
    // Spawns and starts the weapon; false when nothing could be put in the scene.
    bool Launch(WeaponType weapon, const engine::Vector3& hit);
    // The template a weapon launches by name; none for the laser, thunder and the rocks
    // (rocks come from the registry's random pickers).
    static std::optional<PrefabName> LaunchTemplate(WeaponType weapon);
    engine::Vector3 SpawnPoint() const;
    engine::GameObject* SpawnWeapon(PrefabName name, const engine::Vector3& pos, const WeaponLaunch& launch,
                                    const engine::Quaternion& rot = engine::math::identity);
    void StartCountdown(WeaponType weapon);

    // Carousel helpers.
    void KillSlideTweens();
    std::vector<engine::Tween> slideTweens_;
    static std::map<PrefabName, WeaponStarter>& Starters();

    LaserBurnDepth laserBurn_;

    void SetPainter(PaintType paintType, float radiusSurface, float hardness);
    void Paint(PaintType paintType, const engine::Vector3& at, const engine::Vector3& facing);
    void SphereEdit(const engine::Vector3& c, float radiusHole, engine::VoxelEditMode mode);
    void ClearShell(int i);
    // Has the shells' maps made in the background, the shown planet's carousel neighbours first.
    void MakeLooksAhead() const;
    void AimPainters(int i);
    void SetShellColor(int i, int alpha);
    void SetSliceRange(int i, float value);
    void RaiseSwitchPlanet();
    engine::Routine ieRegenerate(float delay);
    static PrefabsMgr& Prefabs();
    engine::GameObject* SpawnPrefab(PrefabName name, const engine::Vector3& pos, const engine::Quaternion& rot);
};
