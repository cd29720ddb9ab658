/*
 * Takes a snapshot of the running city and stores it in the report as one JSON object. Buildings,
 * cars and towers are counted under the manager's map object, so their figures stay zero or empty
 * while no map is up; fires are counted from the world's root objects instead.
 */
#include "game/city/CityReport.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city/TowerController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/FireEffectController.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"

namespace {

int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void WriteCityReport(engine::World& world, nlohmann::json& report) {
    UrbivexMgr* mgr = UrbivexMgr::instance.Get();
    if (!mgr || mgr->world() != &world) return;
    nlohmann::json city;
    city["current"] = mgr->currentMap;
    GameMgr* gm = GameMgr::instance.Get();
    city["weaponSelected"] =
        static_cast<int>(gm && gm->generalVariables ? gm->generalVariables->weaponUrbivexSelected : WeaponUrbivex::None);

    int whole = 0, broken = 0, loose = 0, fires = 0, cars = 0, stopped = 0, exploded = 0;
    nlohmann::json storeys = nlohmann::json::array();
    if (engine::GameObject* map = mgr->map_obj.Get()) {
        for (GroupFractionController* b : map->GetComponentsInChildren<GroupFractionController>()) {
            // The body on the building's root tells whole from broken, since Break destroys it and
            // ResetState adds it back. isBreaked cannot serve here: it is also true while a whole
            // building settles.
            if (b->GetComponent<engine::Rigidbody>()) {
                ++whole;
                continue;
            }
            ++broken;
            // Sleeping and still held pieces count too, as they are no longer kinematic.
            for (engine::Transform* child : b->transform()->children())
                if (auto* rb = child->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic) ++loose;
        }
        for (BaseCarController* car : map->GetComponentsInChildren<BaseCarController>()) {
            ++cars;
            stopped += car->isStoped ? 1 : 0;
            exploded += car->isExploded ? 1 : 0;
        }
        for (TowerController* tower : map->GetComponentsInChildren<TowerController>()) storeys.push_back(tower->ActiveMidCount());
    }
    // A fire counts whether or not it hangs under the map.
    for (const engine::GameObject* root : world.rootObjects())
        fires += static_cast<int>(root->GetComponentsInChildren<Urbivex::FireEffectController>().size());
    city["buildings"] = whole;
    city["broken"] = broken;
    city["looseFractions"] = loose;
    city["fires"] = fires;
    city["cars"] = cars;
    city["carsStopped"] = stopped;
    city["carsExploded"] = exploded;
    city["towerStoreys"] = std::move(storeys);
    const engine::Color sky = world.sceneSettings.ambientColor;
    city["skyColor"] = {Byte(sky.r), Byte(sky.g), Byte(sky.b), Byte(sky.a)};
    report["city"] = std::move(city);
}
