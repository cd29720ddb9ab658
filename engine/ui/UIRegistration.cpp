/*
 * Binds the names used in templates to the UI classes and their member variables, one chained
 * registration per component. Graphic is abstract and carries the fields that Image and Text share
 * through Base. The strings are the data format: renaming one breaks the templates that use it,
 * while a C++ member can be renamed freely as long as its string stays.
 */
#include "engine/ui/UIRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUIComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    // These five place an element in its parent: anchors (0,0) and (1,1), pivot (0.5,0.5) and
    // sizeDelta (-20,-20) give the parent's rect inset by 10 on each side.
    r.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    // Registered ahead of Image and Text, which name it as their base.
    r.RegisterAbstract<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("blocksPointer", &Graphic::blocksPointer);
    r.Register<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("spriteRect", &Image::spriteRect)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("shadow", &Image::shadow);
    r.Register<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bestFit", &Text::bestFit)
        .Field("shadow", &Text::shadow);
    // UISystem lets a click through only if this interactable and that of the enclosing
    // CanvasGroups are both true.
    r.Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("pressedScale", &Button::pressedScale);
    r.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // No fields: UISystem looks only at whether the component is there and enabled.
    r.Register<RectMask2D>("RectMask2D");
    r.Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("childAlignment", &GridLayoutGroup::childAlignment)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
    // UISystem applies the two fits only to an object that also has a RectTransform and an enabled
    // GridLayoutGroup, and never to a root canvas.
    r.Register<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
    r.Register<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
}

}  // namespace engine
