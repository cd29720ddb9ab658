// The controller of the city scene "CityDestroy", on the scene's "UrbivexMgr" object. It
// loads the chosen city map ("MapUVX/Map{0}", {0} the city's catalogue index), measures the
// car range from the map's "BoundCarMove" box and starts the cars under "ContainCar", keeps
// one launch time per city weapon, puts itself back on every city reset and owns the
// earthquake shake of the camera holder (the main camera's parent, "containCam").
//
//   UrbivexMgr::instance->InitMap(2);        // another city: the old map is destroyed
//   UrbivexMgr::instance->DirectUseWeapon(); // the earthquake, when it is selected and ready
//
// Everything inside the map (towers, buildings, cars, strikes) resets itself on the same
// reset event. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/shell/WeaponUrbivex.h"

namespace engine {
class Camera;
class GameObject;
class LightningBoltEmitter;
class Template;
class Transform;
}  // namespace engine

class UrbivexMgr : public engine::Component {
public:
    engine::Camera* maincam = nullptr;
    std::vector<float> last_mark_spawns = std::vector<float>(12, -1000.0f);
    static inline engine::Ref<UrbivexMgr> instance;
    engine::Ref<engine::GameObject> map_obj;
    engine::Vector3 minRangeCarMove{0.0f};
    engine::Vector3 maxRangeCarMove{0.0f};
    engine::Vector3 defContainCampos{0.0f};
    engine::LightningBoltEmitter* thunderWeapon = nullptr;
    // The city shown, and the one a run started straight in this scene shows when there is
    // no game root to ask (the executable's --city).
    int currentMap = -1;
    static inline int cityWithoutGameRoot = 0;

    static constexpr float kEarthQuakeRichter = 25.0f;

    void InitMap(int _index);
    // InitMap's last steps on a loaded map template: instantiate it, measure the car range,
    // start the cars. `path` names the map in log lines.
    void SetUpMap(const engine::Template& tmpl, const std::string& path);
    void ResetGame();
    void DirectUseWeapon();
    // The camera shake of an earthquake with its onEarthQuake pulses (every tenth update).
    void EarthQuakeShake();
    // Launch readiness: the weapon's interval is strictly less than the time since its launch.
    bool IsWeaponReady(WeaponUrbivex weapon) const;
    engine::Transform* CameraHolder() const;
    // The solver and sleeping settings of the city scene.
    static engine::PhysicsSettings CityPhysics();

    // --- the weapon input loop (UrbivexMgrWeapons.cpp) ---

    // Where a weapon with a template is spawned for a tap that hit `hit`, with the camera at
    // `camera` (random draws in the order the weapon table names them), and its rotation.
    struct SpawnPlace {
        engine::Vector3 position{0.0f};
        engine::Quaternion rotation{1, 0, 0, 0};
    };
    static SpawnPlace WeaponSpawnPlace(WeaponUrbivex weapon, const engine::Vector3& hit, const engine::Vector3& camera);
    // The black hole's spawn point: the hit itself above height 5, otherwise the point of the
    // segment from the hit towards the camera at height 5.
    static engine::Vector3 BlackHoleSpawnPoint(const engine::Vector3& hit, const engine::Vector3& camera);
    // Thunder's damage to a building whose closest point is d from the strike.
    static float ThunderDamage(float d) { return kThunderForce - 10.0f * d; }
    static constexpr float kThunderForce = 420;
    static constexpr float kThunderRadius = 2;

    // Whether a tap with this weapon can do anything: its template loads (or it needs none).
    static bool CanLaunch(WeaponUrbivex weapon);
    // A tap that hit the city at `hit`: the selected weapon, if it is ready and can launch.
    void UseWeapon(WeaponUrbivex weapon, const engine::Vector3& hit);
    void ThunderStrike(const engine::Vector3& hit);
    // Where the tap at pointer pixels meets "debris" or "ground" within 300 units, if anywhere.
    std::optional<engine::Vector3> TapPoint(const engine::Vector2& pointer) const;
    engine::Routine ieCheckUsingWeapon();
    engine::Vector3 inputPos{0.0f};

    // The start call of a spawned weapon the city has no controller of its own for (the
    // attackers register theirs): it is told the tap point.
    using WeaponStarter = std::function<void(engine::GameObject&, const engine::Vector3& hit)>;
    static void SetWeaponStarter(WeaponUrbivex weapon, WeaponStarter starter);

    void Awake() override;
    void OnDestroy() override;

private:
    void PutCameraBack();
    void StartCountdown(WeaponUrbivex weapon);
    static std::map<WeaponUrbivex, WeaponStarter>& Starters();
};
