// The city weapon input loop of UrbivexMgr: a tap on the city becomes the selected weapon.
// The ray from the camera through the finger lands on "debris" or "ground"; a weapon with a
// template is spawned at its own place (high above the tap, far out on the city's edge, on
// the ground below it...) and told where to go; the earthquake and thunder act at once.
// Every launch starts its button's cool-down on the gameplay screen. A weapon whose template
// does not load launches nothing: no launch mark, no cool-down.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UIGameplayUrbivex.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/AsteroidUVXController.h"
#include "game/city_strikes/CityBlast.h"
#include "game/city_strikes/RocketController.h"
#include "game/planet_strikes/LightningEmitter.h"
#include "game/shell/AudioConfig.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/PrefabName.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/UltilsFuntion.h"
#include "game/ui/UIMgr.h"

using engine::Vector3;

namespace {

constexpr float kTapRayLength = 300;

// Null when there is no game manager or it holds no prefab manager; the callers test for that
// before using it.
PrefabsMgr* Prefabs() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm ? gm->prefabMgr.get() : nullptr;
}

// (a, 0, b) normalised, a drawn before b, each in [-1, 1].
Vector3 HorizontalDirection() {
    // The two draws are separate statements because C++ leaves the evaluation order of function
    // arguments open, and a and b could otherwise swap.
    const float a = engine::Random::Range(-1.0f, 1.0f);
    const float b = engine::Random::Range(-1.0f, 1.0f);
    const Vector3 d = engine::math::SafeNormalize(Vector3(a, 0, b));
    // Two zero draws have no direction; the fallback keeps the result at unit length, so the
    // caller's distance from the centre still holds.
    return d == engine::math::zero ? engine::math::right : d;
}

// The random offset reaches up to 10 units in any direction, so a height of 55 gives a spawn point
// between 45 and 65 above the hit.
Vector3 AboveInBall(const Vector3& hit, float height) {
    return hit + Vector3(0, height, 0) + engine::Random::insideUnitSphere() * 10.0f;
}

void PlaySound(std::string_view sound) {
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->audioMgr) gm->audioMgr->PlaySound(sound, true);
}

}  // namespace

Vector3 UrbivexMgr::BlackHoleSpawnPoint(const Vector3& hit, const Vector3& camera) {
    if (hit.y > 5) return hit;
    const float dy = camera.y - hit.y;
    // With the hit at height 1 and the camera at 41, t is 4 / 40 = 0.1, a tenth of the way to the
    // camera and exactly height 5. The clamp keeps the point on the segment: a camera above the
    // hit but below 5 gives t = 1, the camera itself, and one below the hit gives t = 0, the hit.
    // A camera level with the hit would divide by zero, so it takes t = 1.
    const float t = dy == 0 ? 1.0f : std::clamp((5 - hit.y) / dy, 0.0f, 1.0f);
    return hit + (camera - hit) * t;
}

UrbivexMgr::SpawnPlace UrbivexMgr::WeaponSpawnPlace(WeaponUrbivex weapon, const Vector3& hit, const Vector3& camera) {
    using W = WeaponUrbivex;
    switch (weapon) {
        case W::Rocket:
        case W::Meteroid: return {AboveInBall(hit, 55)};
        // This place is short-lived for the bomber: its starter calls StartFly, which moves it to
        // the beginning of its crossing line.
        case W::Bomber: return {HorizontalDirection() * 70.0f + Vector3(0, 30, 0)};
        case W::Helicopter: return {HorizontalDirection() * 70.0f + Vector3(0, 25, 0)};
        case W::Dragon: {
            // The direction is drawn in its own statement so that its two random numbers come
            // before the one for the height.
            const Vector3 d = HorizontalDirection();
            return {d * 60.0f + Vector3(0, engine::Random::Range(19.0f, 23.0f), 0)};
        }
        // The tap's height is dropped: a tap on a roof at height 12 still puts the tornado at
        // height 0 under that point.
        case W::Tornado: return {Vector3(hit.x, 0, hit.z), engine::math::Euler(-90, 0, 0)};
        case W::Rhino: {
            // Two independent draws pick one of the four corners at 35 units along x and z; the
            // tap has no influence on which.
            const float x = engine::Random::Range(0, 100) < 50 ? -35.0f : 35.0f;
            const float z = engine::Random::Range(0, 100) < 50 ? -35.0f : 35.0f;
            return {Vector3(x, 3, z)};
        }
        case W::NuclearBomb: return {hit + Vector3(0, 40, 0)};
        case W::BlackHole: return {BlackHoleSpawnPoint(hit, camera)};
        default: return {hit};
    }
}

// Answers for the template alone and ignores the cool-down, so a weapon that can launch may still
// be refused by IsWeaponReady.
bool UrbivexMgr::CanLaunch(WeaponUrbivex weapon) {
    switch (weapon) {
        case WeaponUrbivex::None: return false;
        case WeaponUrbivex::EarthQuake:
        case WeaponUrbivex::Thunder: return true;  // they act by themselves; nothing is spawned
        default: break;
    }
    PrefabsMgr* prefabs = Prefabs();
    return prefabs && prefabs->GetWeaponUrbivex(weapon) != nullptr;
}

std::optional<Vector3> UrbivexMgr::TapPoint(const engine::Vector2& pointer) const {
    if (!maincam) return std::nullopt;
    const Vector3 origin = maincam->transform()->position();
    // The camera's distance from the city's centre serves as the depth of the finger's point.
    const Vector3 at = maincam->ScreenToWorldPoint({pointer.x, pointer.y, glm::length(origin)});
    // The camera frames the whole map, which on a tall phone screen puts it far beyond 300
    // units; the ray reaches 300 units past the city's centre wherever the camera stands.
    const float reach = kTapRayLength + glm::length(origin);
    const auto hit = engine::Physics::Raycast(origin, at - origin, reach, LayermaskMgr::maskDebrisAndGround());
    if (!hit) return std::nullopt;
    return hit->point;
}

engine::Routine UrbivexMgr::ieCheckUsingWeapon() {
    for (;;) {
        const engine::Input& input = world()->input;
        if (input.pointerDown) {
            // The third component is the camera's distance from the origin, the same depth
            // TapPoint gives to ScreenToWorldPoint, or 0 without a camera.
            inputPos = {input.pointerPosition.x, input.pointerPosition.y,
                        maincam ? glm::length(maincam->transform()->position()) : 0.0f};
            const auto hit = TapPoint(input.pointerPosition);
            if (hit && UltilsFuntion::isClickOverUI(input)) {
                GameMgr* gm = GameMgr::instance.Get();
                // The selection is read at the moment of the tap, so a weapon chosen between two
                // taps applies to the second.
                const WeaponUrbivex selected =
                    gm && gm->generalVariables ? gm->generalVariables->weaponUrbivexSelected : WeaponUrbivex::None;
                UseWeapon(selected, *hit);
            }
        }
        co_await engine::NextFrame{};
    }
}

void UrbivexMgr::UseWeapon(WeaponUrbivex weapon, const Vector3& hit) {
    // The contains test also protects IsWeaponReady, which looks the interval up with at() and
    // relies on the entry being there.
    if (weapon == WeaponUrbivex::None || !GameConfig::IntervalSpawnWeaponUrbivex.contains(weapon)) return;
    if (!IsWeaponReady(weapon)) return;
    // The earthquake and thunder record their launch and start their countdown themselves, so both
    // leave before the shared bookkeeping at the end, which would need a spawned object.
    if (weapon == WeaponUrbivex::EarthQuake) {
        EarthQuakeShake();
        PlaySound(AudioConfig::Sound_EarthQuake);
        return;
    }
    if (weapon == WeaponUrbivex::Thunder) return ThunderStrike(hit);

    PrefabsMgr* prefabs = Prefabs();
    const engine::Template* tmpl = prefabs ? prefabs->GetWeaponUrbivex(weapon) : nullptr;
    if (!tmpl) {
        engine::Log::WarnOnce("city-weapon:" + std::to_string(static_cast<int>(weapon)),
                              "city weapon {} has no template; the tap launches nothing", static_cast<int>(weapon));
        return;
    }
    const Vector3 camera = maincam ? maincam->transform()->position() : Vector3(0.0f);
    const SpawnPlace place = WeaponSpawnPlace(weapon, hit, camera);
    engine::GameObject* obj = SimplePool::Spawn(tmpl, place.position, place.rotation);
    if (!obj) return;
    // The launch is marked after the spawn has succeeded, so a tap that produces no object does
    // not use up the interval.
    last_mark_spawns[static_cast<size_t>(weapon)] = static_cast<float>(world()->time.time);
    // Rockets and meteors are recognised by their component and started directly; the starter
    // table is consulted when neither is present. A weapon without a starter still counts as
    // launched and has to set itself going.
    if (auto* rocket = obj->GetComponent<Urbivex::RocketController>()) {
        rocket->StartFly(hit);
    } else if (auto* meteor = obj->GetComponent<Urbivex::AsteroidUVXController>()) {
        meteor->StartFly(hit);
    } else if (auto it = Starters().find(weapon); it != Starters().end() && it->second) {
        it->second(*obj, hit);
    }
    StartCountdown(weapon);
}

void UrbivexMgr::ThunderStrike(const Vector3& hit) {
    last_mark_spawns[static_cast<size_t>(WeaponUrbivex::Thunder)] = static_cast<float>(world()->time.time);
    // The bolt runs straight down: its upper end shares the hit's x and z and lies at height 50.
    Orbivex::ActiveLightningInTime(thunderWeapon, 0.1f, Vector3(hit.x, 50, hit.z), hit);
    if (PrefabsMgr* prefabs = Prefabs())
        SimplePool::Spawn(prefabs->GetPrefab(PrefabName::EffectThunderStrike), hit, engine::math::identity);
    StartCountdown(WeaponUrbivex::Thunder);
    PlaySound(AudioConfig::Sound_Thunder_Strike);
    // The targets are gathered once around the hit, and Apply then hands them to the handler for
    // their kind: building, loose piece or car.
    const auto found = Urbivex::CityBlast::Find(hit, kThunderRadius);
    Urbivex::CityBlast::Apply(
        found, hit,
        {.building =
             [&](GroupFractionController& b, float d) {
                 // Set before the damage call, so the building already carries this value while
                 // ExplosionDamage runs.
                 b.percentFiring = 8;
                 // Damage falls by 10 per unit of distance: 420 at the strike itself and 400 at
                 // the radius of 2.
                 b.ExplosionDamage(ThunderDamage(d), kThunderRadius, hit);
             },
         .debris =
             [&](engine::Rigidbody& piece, engine::GameObject& obj) {
                 Urbivex::CityBlast::MaybeSetOnFire(obj, 5);
                 piece.AddExplosionForce(kThunderForce, hit, kThunderRadius, 0.5f, engine::ForceMode::Force);
             },
         .car =
             [&](BaseCarController& car, engine::Rigidbody* body) {
                 car.Explosion();
                 // A car may come without a rigid body; it still explodes but gets no push.
                 if (body) body->AddExplosionForce(kThunderForce, hit, kThunderRadius, 0.5f, engine::ForceMode::Force);
             }});
}

// Drives the button's display alone; readiness is decided by last_mark_spawns. Without a UI
// manager or a city gameplay screen the call does nothing, and the weapon still cools down.
void UrbivexMgr::StartCountdown(WeaponUrbivex weapon) {
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->uiMgr) return;
    if (auto* screen = dynamic_cast<UIGameplayUrbivex*>(gm->uiMgr->uiGameplayUrbivex.Get()))
        screen->StartCountdownOverlayWeapon(weapon);
}

std::map<WeaponUrbivex, UrbivexMgr::WeaponStarter>& UrbivexMgr::Starters() {
    // Created on first use, so starters can be registered before any UrbivexMgr exists, and they
    // stay registered when the scene is replaced.
    static std::map<WeaponUrbivex, WeaponStarter> starters;
    return starters;
}

// Assigning by key replaces an earlier starter for the same weapon, so repeated registration
// leaves one entry.
void UrbivexMgr::SetWeaponStarter(WeaponUrbivex weapon, WeaponStarter starter) { Starters()[weapon] = std::move(starter); }
