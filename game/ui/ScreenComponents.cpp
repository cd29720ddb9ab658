/*
 * Ties the type names written in templates to the component classes; a name here must match the
 * template's "type" string exactly.
 */
#include "game/ui/ScreenComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/ui/AdOverlayView.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupSetting.h"
#include "game/ui/PopupText.h"
#include "game/ui/PopupVideoNotAvaiable.h"
#include "game/ui/UIHome.h"
#include "game/ui/UIIcon.h"

void RegisterScreenComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<UIHome>("UIHome");
    r.Register<PopupSetting>("PopupSetting");
    r.Register<PopupChangeWeapon>("PopupChangeWeapon");
    r.Register<PopupVideoNotAvaiable>("PopupVideoNotAvaiable");
    r.Register<PopupText>("PopupText");
    r.Register<AdOverlayView>("AdOverlayView");
    // Of these types only the icon takes values from the template, under the keys "icon" and
    // "size".
    r.Register<UIIcon>("UIIcon").Field("icon", &UIIcon::icon).Field("size", &UIIcon::size);
}
