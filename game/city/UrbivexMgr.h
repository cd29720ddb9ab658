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

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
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

    void Awake() override;
    void OnDestroy() override;

private:
    void PutCameraBack();
};
