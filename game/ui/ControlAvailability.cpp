/*
 * Keeps a control's availability in its CanvasGroup, so IsAvailable reads back what Set last wrote
 * and a control without a group counts as available.
 */
#include "game/ui/ControlAvailability.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

void ControlAvailability::Set(engine::GameObject* control, bool available) {
    if (!control) return;
    auto* group = control->GetComponent<engine::CanvasGroup>();
    if (!group) {
        if (available) return;  // never dimmed: nothing to undo
        group = control->AddComponent<engine::CanvasGroup>();
    }
    group->alpha = available ? 1.0f : kUnavailableAlpha;
    group->interactable = available;
    // The Button is switched along with the group; a control without one is still dimmed.
    if (auto* button = control->GetComponent<engine::Button>()) button->interactable = available;
}

bool ControlAvailability::IsAvailable(const engine::GameObject* control) {
    if (!control) return false;
    const auto* group = control->GetComponent<engine::CanvasGroup>();
    return !group || group->interactable;
}
