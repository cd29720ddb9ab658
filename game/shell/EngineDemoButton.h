// The button of the engine demo scene: each click strikes the lightning again, counts the
// strikes on the button's label and charges the demo's power bar by a quarter (a full bar
// starts over). Scripted runs click it and read the bar back from the picture.
//
//   { "name": "bt_strike", "components": [ {"type": "RectTransform"}, {"type": "Image"},
//       {"type": "Button"}, {"type": "EngineDemoButton", "label": "txt_strikes",
//        "powerBar": "img_power", "lightning": "Thunder"} ], "children": [ ... ] }
//
// label names a Text below the button; powerBar and lightning name objects anywhere in
// the scene (found by name when the button starts).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class LightningBoltEmitter;
class Text;
}  // namespace engine

class EngineDemoButton : public engine::Component {
public:
    static constexpr float kChargePerClick = 0.25f;

    std::string label = "txt_strikes";
    std::string powerBar = "img_power";
    std::string lightning = "Thunder";

    int clicks() const { return clicks_; }

    void Start() override;

private:
    void OnClick();

    int clicks_ = 0;
    engine::Ref<engine::Text> label_;
    engine::Ref<engine::Image> powerBar_;
    engine::Ref<engine::LightningBoltEmitter> lightning_;
};
