/*
 * Adds a canvas to the world's UISystem while it is enabled and turns the screen size into canvas
 * units.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/UISystem.h"

namespace engine {

float Canvas::ScaleFactor() { return static_cast<float>(Screen::height()) / kReferenceHeight; }

// A 1920x1080 screen scales by 0.432, giving about 4444 by 2500 units.
Vector2 Canvas::ReferenceSize() {
    return {static_cast<float>(Screen::width()) / ScaleFactor(), kReferenceHeight};
}

void Canvas::OnEnable() {
    if (World* w = world()) w->Service<UISystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
    if (World* w = world())
        if (auto* ui = w->FindService<UISystem>()) ui->RemoveCanvas(this);
}

}  // namespace engine
