/*
 * Start hooks the click handler to the Button on the same object and looks up the label, the bar
 * and the lightning once, keeping each as a Ref. Every click then goes through OnClick, which
 * updates whichever of the three still exist. Without a Button, Start logs a warning and looks up
 * nothing.
 */
#include "game/shell/EngineDemoButton.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/LightningBoltEmitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/TransformUltil.h"

namespace {
std::string StrikeCount(int n) { return n == 1 ? "1 strike" : std::to_string(n) + " strikes"; }
}  // namespace

void EngineDemoButton::Start() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warn("EngineDemoButton on '{}' has no Button to listen to", gameObject()->name);
        return;
    }
    // A Ref rather than `this`: a copied button must not call back into this component.
    button->onClick.AddListener([self = engine::Ref<EngineDemoButton>(this)] {
        if (EngineDemoButton* b = self.Get()) b->OnClick();
    });
    if (engine::Transform* t = TransformUltil::FindTransformRecursive(transform(), label))
        label_ = t->gameObject()->GetComponent<engine::Text>();
    if (engine::GameObject* g = world()->Find(powerBar)) powerBar_ = g->GetComponent<engine::Image>();
    if (engine::GameObject* g = world()->Find(lightning)) lightning_ = g->GetComponent<engine::LightningBoltEmitter>();
    // Shows the count before the first click, which reads "0 strikes".
    if (engine::Text* t = label_.Get()) t->text = StrikeCount(clicks_);
}

void EngineDemoButton::OnClick() {
    ++clicks_;
    if (engine::Text* t = label_.Get()) t->text = StrikeCount(clicks_);
    if (engine::Image* bar = powerBar_.Get()) {
        // Steps of a quarter land on 1 exactly; a full bar starts over at the first step.
        const float next = bar->fillAmount + kChargePerClick;
        // From 0.75 a click gives 1; the next would give 1.25, so the bar goes to 0.25. A sum
        // above 1 by no more than the 0.0001 tolerance is clamped to 1 and still counts as full.
        bar->fillAmount = next > 1.0f + 1e-4f ? kChargePerClick : std::min(next, 1.0f);
    }
    if (engine::LightningBoltEmitter* bolt = lightning_.Get()) bolt->Trigger();
}
