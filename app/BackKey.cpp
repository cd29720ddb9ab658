/*
 * Tries bt_close before bt_setting and clicks the first whose Button is interactable; a missing or
 * disabled close button falls through to the settings.
 */
#include "app/BackKey.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputScript.h"

namespace ruinbox {

bool BackKey(engine::World& world) {
    for (const char* name : {"bt_close", "bt_setting"}) {
        engine::GameObject* control = engine::InputScript::FindControl(world, name);
        auto* button = control ? control->GetComponent<engine::Button>() : nullptr;
        if (button && button->interactable) {
            button->Click();
            return true;
        }
    }
    return false;
}

}  // namespace ruinbox
