/*
 * Mirrors the state of the local ad network onto the ad canvas. Awake looks up the parts by name
 * and hides both panels; LateUpdate then polls the network each frame and copies its banner and
 * full-screen state into them. The only thing sent back is the close button's click. A part that
 * isn't found stays null and is skipped.
 */
#include "game/ui/AdOverlayView.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/TransformUltil.h"

namespace {

// Null both when no object has the name and when the object lacks a T. The root itself is never
// matched.
template <class T>
T* Part(engine::GameObject* root, const char* name) {
    engine::Transform* t = TransformUltil::FindTransformRecursive(&root->transform(), name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

engine::GameObject* PartObject(engine::GameObject* root, const char* name) {
    engine::Transform* t = TransformUltil::FindTransformRecursive(&root->transform(), name);
    return t ? t->gameObject() : nullptr;
}

}  // namespace

void AdOverlayView::Awake() {
    engine::GameObject* root = gameObject();
    banner_ = PartObject(root, "banner");
    bannerRect_ = Part<engine::RectTransform>(root, "banner");
    fullscreen_ = PartObject(root, "fullscreen");
    kind_ = Part<engine::Text>(root, "txt_kind");
    countdown_ = Part<engine::Text>(root, "txt_countdown");
    close_ = Part<engine::Button>(root, "bt_close_ad");
    closeLabel_ = Part<engine::Text>(root, "txt_close");
    if (close_) {
        // The service is looked up at each click, and the cast yields null for any other kind of
        // ad service, which makes the click do nothing.
        close_->onClick.AddListener([this] {
            if (auto* ads = dynamic_cast<engine::LocalAdNetwork*>(&engine::AdService::For(*world()))) ads->Close();
        });
    }
    // Only these children are switched off, never the root, so this component keeps updating and
    // can show them again.
    if (banner_) banner_->SetActive(false);
    if (fullscreen_) fullscreen_->SetActive(false);
}

void AdOverlayView::LateUpdate() {
    auto* ads = dynamic_cast<engine::LocalAdNetwork*>(&engine::AdService::For(*world()));
    const engine::LocalAdNetwork::Banner banner = ads ? ads->banner() : engine::LocalAdNetwork::Banner{};
    const engine::LocalAdNetwork::Overlay overlay = ads ? ads->overlay() : engine::LocalAdNetwork::Overlay{};

    const bool showBanner = banner.visible && banner.loaded && banner.heightPixels > 0;
    // SetActive is called only when the state changes, not every frame.
    if (banner_ && banner_->activeSelf() != showBanner) banner_->SetActive(showBanner);
    if (showBanner && bannerRect_) {
        // The strip is as tall as the network says, in pixels, whatever the canvas scale.
        const float scale = engine::Canvas::ScaleFactor();
        // Divides by the canvas scale to get canvas units: 100 pixels at scale 2 become 50. A
        // scale of zero or less can't be divided by, so the pixel height is used as it is.
        bannerRect_->sizeDelta.y = scale > 0 ? banner.heightPixels / scale : banner.heightPixels;
    }

    if (fullscreen_ && fullscreen_->activeSelf() != overlay.showing) fullscreen_->SetActive(overlay.showing);
    if (!overlay.showing) return;
    // Rounded up, so 4.2 seconds left reads as 5, and 0 appears only once the time has run out.
    // That is when the texts below switch to their finished wording.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, overlay.secondsLeft)));
    if (kind_) kind_->text = overlay.rewarded ? "Watch to the end for your reward" : "A word from our sponsors";
    if (countdown_) {
        if (seconds > 0)
            countdown_->text = (overlay.rewarded ? "Reward in " : "Close in ") + std::to_string(seconds);
        else
            countdown_->text = overlay.rewarded ? "Reward earned!" : "Thanks for watching";
    }
    if (close_) close_->interactable = overlay.canClose;
    // A rewarded ad says SKIP while time remains, since closing then comes before the reward;
    // whether the button responds is decided by canClose alone.
    if (closeLabel_) closeLabel_->text = overlay.rewarded && seconds > 0 ? "SKIP" : "CLOSE";
}
