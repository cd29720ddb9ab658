// Draws the embedded ad network on screen: the bottom banner strip while a banner is shown,
// and the full-screen ad with its countdown and close button while one plays. It sits on
// its own canvas above every other one (the last child of the game root in the first
// scene), so a playing ad covers the game and takes every tap.
//
// The view only reads the network's state each frame and forwards the close tap; the
// network decides what is shown, for how long, and whether a reward is earned. With another
// ad service installed it shows nothing: that service draws its own ads.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

class AdOverlayView : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::GameObject* banner_ = nullptr;
    engine::RectTransform* bannerRect_ = nullptr;
    engine::GameObject* fullscreen_ = nullptr;
    engine::Text* kind_ = nullptr;
    engine::Text* countdown_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::Text* closeLabel_ = nullptr;
};
