// Registers the paint module's components and their template fields:
//   "PaintableTexture"  width height fill texture materialProperty srgb deferPainting
//   "SpherePainter"     radius hardness opacity color blendMode
//   "DecalPainter"      the same, and shape (a texture whose brightness x alpha is the outline)
// blendMode is 0 AlphaBlend, 1 Multiply, 2 EraseAlpha, 3 Replace. Painters set up in a
// template have no targets, so they paint every enabled PaintableTexture of their world.
//
// A planet shell that weapons scorch and open, and its two painters:
//   { "name": "Earth", "components": [
//     { "type": "MeshRenderer", "mesh": "mesh:sphere?segments=96", "material": "Materials/Earth" },
//     { "type": "PaintableTexture", "width": 2048, "height": 1024 } ] }
//   { "name": "SpherePainter", "components": [
//     { "type": "SpherePainter", "blendMode": 2, "color": [0, 0, 0, 1] } ] }
//   { "name": "DecalPainter", "components": [
//     { "type": "DecalPainter", "blendMode": 2, "shape": "texture:softdot?size=64" } ] }
// "Materials/Earth" needs "queue": "alpha" for the erased texels to show what lies beneath.
// Call once at start-up, before templates are loaded (idempotent).
#pragma once

namespace engine {

void RegisterPaintComponents();

}  // namespace engine
