#include "game/city_attackers/CityAttackerComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/city/UrbivexMgr.h"

void RegisterCityAttackerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::Get();

    // The fire dragon and its flames.

    // The rhino and the tornado.

    // The helicopter, the bomber and their bullets.
}
