/*
 * Runs the city scene from waking to teardown. Awake applies the city physics, finds the camera
 * and the thunder emitter, starts the weapon input routine and loads a map; InitMap discards the
 * old map, raises the city reset and hands the new template to SetUpMap. Launch times sit in
 * last_mark_spawns, indexed by the weapon's enum value and compared with world time. The camera
 * holder's rest position, defContainCampos, has to be recorded before PutCameraBack or an
 * earthquake shake uses it.
 */
#include "game/city/UrbivexMgr.h"

#include <limits>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/LightningBoltEmitter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityEvents.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/TransformUltil.h"

using engine::Transform;
using engine::Vector3;

void UrbivexMgr::Awake() {
    instance = engine::Ref<UrbivexMgr>(this);
    world()->time.targetFrameRate = 120;
    world()->Service<engine::PhysicsWorld>().SetSettings(CityPhysics());
    GameMgr* gm = GameMgr::instance.Get();
    if (gm && gm->sceneMgr && gm->sceneMgr->callbackLoadSceneDone) gm->sceneMgr->callbackLoadSceneDone();

    StartRoutine(ieCheckUsingWeapon());
    if (Transform* t = TransformUltil::FindTransformRecursive(transform(), "Main Camera"))
        maincam = t->gameObject()->GetComponent<engine::Camera>();
    if (Transform* t = TransformUltil::FindTransformRecursive(transform(), "ThunderWeapon"))
        thunderWeapon = t->gameObject()->GetComponentInChildren<engine::LightningBoltEmitter>(true);
    // This has to come before InitMap, whose PutCameraBack moves the holder to the recorded
    // position; with the field still at zero the camera would jump to the origin.
    if (Transform* holder = CameraHolder()) defContainCampos = holder->position();

    InitMap(gm && gm->generalVariables ? gm->generalVariables->currentCity : cityWithoutGameRoot);
    // The reset raised inside the InitMap above comes before this subscription. Nothing is lost,
    // because InitMap clears the launch times and puts the camera back itself.
    SubscribeCityReset(this, [this] { ResetGame(); });
}

engine::PhysicsSettings UrbivexMgr::CityPhysics() {
    // Hundreds of loose pieces must come to rest and sleep quickly: one core steps them all.
    engine::PhysicsSettings s;
    s.solverIterations = 6;
    s.sleepLinearVelocity = 0.8f;
    s.sleepAngularVelocity = 1.2f;
    s.sleepTime = 0.25f;
    s.friction = 0.8f;
    // Bullet sleeps a touching pile only as a whole, and the rubble of neighbouring buildings
    // is one pile that always has a piece on the move: hold each piece still once it stays put.
    s.settleTime = 0.25f;
    s.settleDistance = 0.12f;
    s.settleAngle = 0.2f;
    return s;
}

void UrbivexMgr::OnDestroy() {
    UnsubscribeCityReset(this);
    // The physics outlives the scene: the next one starts from the engine's own settings.
    if (world()) world()->Service<engine::PhysicsWorld>().SetSettings(engine::PhysicsSettings{});
}

Transform* UrbivexMgr::CameraHolder() const {
    return maincam ? maincam->transform()->parent() : nullptr;
}

void UrbivexMgr::PutCameraBack() {
    Transform* holder = CameraHolder();
    if (!holder) return;
    // The shake is killed before the position is set, or its next update would move the holder
    // away again.
    world()->Service<engine::TweenManager>().Kill(holder, false);
    holder->SetPosition(defContainCampos);
}

bool UrbivexMgr::IsWeaponReady(WeaponUrbivex weapon) const {
    // The lookup needs an entry for the weapon: UseWeapon checks for one first, and
    // DirectUseWeapon asks about the earthquake alone.
    const float interval = GameConfig::IntervalSpawnWeaponUrbivex.at(weapon);
    // A cleared mark is -1000, so at time 3 the weapon counts as launched 1003 seconds ago and is
    // ready for any interval below that. An elapsed time equal to the interval is not yet enough.
    return interval < world()->time.time - last_mark_spawns[static_cast<size_t>(weapon)];
}

void UrbivexMgr::InitMap(int _index) {
    std::fill(last_mark_spawns.begin(), last_mark_spawns.end(), -1000.0f);
    PutCameraBack();
    world()->sceneSettings.ambientColor = GameConfig::ColorDefaultEnvironment;
    if (engine::GameObject* old = map_obj.Get()) world()->Destroy(old);
    map_obj = nullptr;
    // The reset goes out while the new map does not exist yet, so its objects start from their
    // template state and do not receive this event.
    RaiseCityReset();

    const std::string path = "MapUVX/Map" + std::to_string(_index);
    const engine::Template* tmpl = engine::Template::Load(path);
    // The old map is already given up here, so a failed load leaves the city empty: map_obj is
    // null and currentMap keeps its previous index.
    if (!tmpl) {
        engine::Log::Error("city {}: there is no map template \"{}\"", _index, path);
        return;
    }
    currentMap = _index;
    SetUpMap(*tmpl, path);
}

void UrbivexMgr::SetUpMap(const engine::Template& tmpl, const std::string& path) {
    const Transform& proto = tmpl.root().transform();
    engine::GameObject* map = world()->Instantiate(tmpl, proto.localPosition(), proto.localRotation());
    map_obj = engine::Ref<engine::GameObject>(map);

    // A map without its car range lets its cars drive on without wrapping; one without its
    // cars simply has no traffic. Either is named once, and the rest of the city works.
    const Vector3 mapPos = map->transform().position();
    Transform* bound = map->transform().Find("BoundCarMove");
    auto* box = bound ? bound->gameObject()->GetComponent<engine::BoxCollider>() : nullptr;
    if (box) {
        const engine::Bounds b = box->bounds();
        minRangeCarMove = b.min() + mapPos;
        maxRangeCarMove = b.max() + mapPos;
    } else {
        constexpr float inf = std::numeric_limits<float>::infinity();
        minRangeCarMove = Vector3(-inf);
        maxRangeCarMove = Vector3(inf);
        engine::Log::Error("map \"{}\": no \"BoundCarMove\" box collider; its cars do not wrap", path);
    }
    Transform* cars = map->transform().Find("ContainCar");
    if (!cars) {
        engine::Log::Error("map \"{}\": no \"ContainCar\"; the city has no traffic", path);
        return;
    }
    // Cars start last, when the range fields already describe this map and not the one before it.
    for (Transform* child : cars->children()) {
        auto* car = child->gameObject()->GetComponent<BaseCarController>();
        if (!car) {
            engine::Log::Error("map \"{}\": \"ContainCar/{}\" has no car component; it stays parked", path,
                               child->gameObject()->name);
            continue;
        }
        car->StartMove();
    }
}

// Clears the cool-down marks and the camera shake but keeps the loaded map; InitMap is the way to
// change that.
void UrbivexMgr::ResetGame() {
    std::fill(last_mark_spawns.begin(), last_mark_spawns.end(), -1000.0f);
    PutCameraBack();
}

// The earthquake needs no tap point, so it can be launched without a ray into the city. With any
// other weapon selected, or none, the call does nothing.
void UrbivexMgr::DirectUseWeapon() {
    GameMgr* gm = GameMgr::instance.Get();
    const WeaponUrbivex selected = gm && gm->generalVariables ? gm->generalVariables->weaponUrbivexSelected : WeaponUrbivex::None;
    if (selected != WeaponUrbivex::EarthQuake || !IsWeaponReady(WeaponUrbivex::EarthQuake)) return;
    EarthQuakeShake();
}

void UrbivexMgr::EarthQuakeShake() {
    // The launch is recorded before the holder is looked up, so without a camera holder the
    // cool-down still runs, but there is no shake and no pulse.
    last_mark_spawns[static_cast<size_t>(WeaponUrbivex::EarthQuake)] = world()->time.time;
    StartCountdown(WeaponUrbivex::EarthQuake);
    Transform* holder = CameraHolder();
    if (!holder) return;
    // Each shake owns its counter, so a shake killed by a reset leaves nothing that pulses.
    auto delayApplyForceEarthQuake = std::make_shared<int>(9);
    world()->Service<engine::TweenManager>()
                 .ShakePosition(*holder, 6.0f, 0.3f, 33, 90, false, false)
                 .SetEase(engine::Ease::InBack)
                 .OnUpdate([delayApplyForceEarthQuake] {
                     // The counter starts at 9: nine updates take it down to 0, the tenth makes it
                     // -1, which raises the pulse and sets it back to 9. Pulses therefore follow
                     // the number of updates, not seconds.
                     if (--*delayApplyForceEarthQuake < 0) {
                         *delayApplyForceEarthQuake = 9;
                         RaiseEarthQuake(kEarthQuakeRichter);
                     }
                 })
                 .OnComplete([this, holder] { holder->SetPosition(defContainCampos); });
}
