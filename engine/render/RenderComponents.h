// Registers the render module's components and their template fields:
//   "MeshRenderer" mesh material sortingOrder
//   "Camera"       fieldOfView orthographic orthographicSize nearClipPlane farClipPlane
//                  backgroundColor clearFlags (0 sky, 1 colour, 2 depth only) depth
//   "Light"        color intensity
//   "Rotator"      degreesPerSecond worldSpace
// Call once at start-up, before templates are loaded.
#pragma once

namespace engine {

void RegisterRenderComponents();

}  // namespace engine
