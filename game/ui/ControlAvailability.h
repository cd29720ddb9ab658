// Shows a control as available or not. A control whose content is not there (a weapon whose
// templates cannot be loaded, a screen that does not exist yet) is greyed out as a whole and
// ignores the pointer, so a player never taps something that silently does nothing:
//
//   ControlAvailability::Set(cityButton, popupMgr->CanShow(PopupName::PopupChooseCity));
//   if (!ControlAvailability::IsAvailable(item)) return;   // a click from code is refused too
#pragma once

namespace engine {
class GameObject;
}

class ControlAvailability {
public:
    ControlAvailability() = delete;

    // How much of its usual opacity a control that is not available keeps.
    static constexpr float kUnavailableAlpha = 0.35f;

    // Dims the control and everything under it and stops its button from taking clicks; an
    // available control gets its full look and its clicks back.
    static void Set(engine::GameObject* control, bool available);
    // False only for a control Set made unavailable.
    static bool IsAvailable(const engine::GameObject* control);
};
