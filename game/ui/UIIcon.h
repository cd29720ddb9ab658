// Icons for the screens, drawn from simple shapes in code: white on transparent, so the
// Image on the same object tints them with its colour. Put it next to an Image and name the
// icon in the template:
//
//   { "type": "Image", "color": "#FFFFFF", "preserveAspect": true },
//   { "type": "UIIcon", "icon": "gear" }
//
// Icons: planet, city, gear, speaker, vibrate, home, close, check, video, swap, star.
// Each is drawn once per size and shared; an unknown name leaves the Image as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Template;
class Texture;
}

class UIIcon : public engine::Component {
public:
    std::string icon;
    int size = 192;

    void Awake() override;

    // The icon's texture, or null for an unknown name.
    static std::shared_ptr<engine::Texture> Draw(std::string_view name, int size);
    // Draws every icon the template's objects carry, so a screen shown later finds them
    // drawn (screens call this behind a loading cover).
    static void DrawIcons(const engine::Template& screen);
};
