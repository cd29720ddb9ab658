/*
 * Ties the field names used in templates to the members of the paint components; renaming a string
 * here breaks templates that use it.
 */
#include "engine/paint/PaintRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/paint/DecalPainter.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/SpherePainter.h"

namespace engine {

void RegisterPaintComponents() {
    auto& r = ComponentRegistry::Get();
    // A width or height of 0 takes that of the source texture, else of the one the material shows,
    // else 1024 by 512. With such a texture its own srgb setting replaces the field.
    r.Register<PaintableTexture>("PaintableTexture")
        .Field("width", &PaintableTexture::textureWidth)
        .Field("height", &PaintableTexture::textureHeight)
        .Field("fill", &PaintableTexture::fill)
        .Field("texture", &PaintableTexture::source)
        .Field("materialProperty", &PaintableTexture::materialProperty)
        .Field("srgb", &PaintableTexture::srgb)
        .Field("deferPainting", &PaintableTexture::deferPainting);
    r.RegisterAbstract<BasePainter>("BasePainter")
        .Field("radius", &BasePainter::radius)
        .Field("hardness", &BasePainter::hardness)
        .Field("opacity", &BasePainter::opacity)
        .Field("color", &BasePainter::color)
        .Field("blendMode", &BasePainter::blendMode);
    r.Register<SpherePainter>("SpherePainter").Base<BasePainter>();
    // The template's "shape" fills shapeTexture, not the mask pointer, which DecalPainter::Paint
    // derives from it.
    r.Register<DecalPainter>("DecalPainter").Base<BasePainter>().Field("shape", &DecalPainter::shapeTexture);
}

}  // namespace engine
