#include "app/Registration.h"

namespace ruinbox {

void RegisterAllComponents() {}

bool ConfigureGame(engine::World&, const AppOptions&) {
    RegisterAllComponents();
    return true;
}

void AddGameReport(engine::World&, nlohmann::json&) {}

}  // namespace ruinbox
