// A control that calls its listeners when clicked: pressed and released over the same
// button, without the press turning into a scroll drag. While held it shows at once: the
// graphic on its object is tinted and the element shrinks slightly.
//
//   button->onClick.AddListener([this] { OnPlay(); });
//   button->interactable = false;   // greyed out, clicks ignored
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Button : public Component {
public:
    struct ClickEvent {
        void AddListener(std::function<void()> f) { listeners.push_back(std::move(f)); }
        void RemoveAllListeners() { listeners.clear(); }
        void Invoke() const;
        std::vector<std::function<void()>> listeners;
    };

    bool interactable = true;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    float pressedScale = 0.94f;
    ClickEvent onClick;

    bool isPressed() const { return pressed_; }
    // What the button's own graphic is multiplied by now.
    Color CurrentTint() const;
    // Runs the listeners as a click would (interactable or not: code asked for it).
    void Click() { onClick.Invoke(); }

private:
    friend class UISystem;
    bool pressed_ = false;
};

}  // namespace engine
