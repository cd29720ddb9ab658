#include "engine/ui/Button.h"

namespace engine {

void Button::ClickEvent::Invoke() const {
    // A copy: a listener may add or remove listeners.
    const auto now = listeners;
    for (const auto& f : now)
        if (f) f();
}

Color Button::CurrentTint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : Color(1, 1, 1, 1);
}

}  // namespace engine
