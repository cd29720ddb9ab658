/*
 * Holds the steps that the city's strikes share: search a sphere, return the strike to the pool,
 * then sort the colliders and hand each to the caller's rule. Begin only collects; nothing it
 * found is touched until the caller passes the list to Apply. A rule left empty skips its kind.
 */
#include "game/city_strikes/CityBlast.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"
#include "game/shell/UltilsFuntion.h"

namespace Urbivex {

std::vector<engine::Ref<engine::Collider>> CityBlast::Find(const engine::Vector3& centre, float radius) {
    std::vector<engine::Ref<engine::Collider>> found;
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius, LayermaskMgr::maskDebris()))
        found.emplace_back(c);
    return found;
}

std::vector<engine::Ref<engine::Collider>> CityBlast::Begin(engine::GameObject& strike, const engine::Template* effect,
                                                            const engine::Vector3& centre, float radius) {
    if (effect) SimplePool::Spawn(effect, centre, engine::math::identity);
    auto found = Find(centre, radius);
    // Comes before the rules run, so a contact reported while they work meets an inactive strike,
    // which the strikes' own checks turn away.
    SimplePool::Despawn(&strike);
    return found;
}

void CityBlast::Apply(const std::vector<engine::Ref<engine::Collider>>& found, const engine::Vector3& centre,
                      const Rules& rules) {
    for (const engine::Ref<engine::Collider>& ref : found) {
        engine::Collider* c = ref.Get();
        // An earlier rule may have destroyed this collider, which empties the reference, or only
        // disabled its object; both cases are passed over.
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        engine::GameObject* obj = c->gameObject();
        // Tested before the tags, so an object with this component counts as a building even if it
        // is tagged as debris. The rules run per collider: an object with two colliders in the
        // list can be treated twice.
        if (auto* building = obj->GetComponent<GroupFractionController>()) {
            if (rules.building) rules.building(*building, glm::length(c->ClosestPoint(centre) - centre));
        } else if (obj->CompareTag(Tags::Debris)) {
            engine::Rigidbody* piece = c->attachedRigidbody();
            if (piece && rules.debris) rules.debris(*piece, *obj);
        } else if (obj->CompareTag(Tags::Car)) {
            engine::Transform* parent = obj->transform().parent();
            engine::GameObject* carObj = parent ? parent->gameObject() : nullptr;
            auto* car = carObj ? carObj->GetComponent<BaseCarController>() : nullptr;
            // The body may be null here, so a car rule must check it before use.
            if (car && rules.car) rules.car(*car, carObj->GetComponent<engine::Rigidbody>());
        }
    }
}

void CityBlast::MaybeSetOnFire(engine::GameObject& obj, int percent) {
    // A percent of 5 is met by the draws 0 to 4, five in a hundred; 0 never lights a fire and 100
    // always does.
    if (engine::Random::Range(0, 100) < percent) UltilsFuntion::SpawnFireEffectInside(&obj.transform());
}

}  // namespace Urbivex
