/*
 * Tells the component registry which render components exist and which of their members can be set
 * by name, and holds the per-frame step of Rotator.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Rotator.h"
#include "engine/render/StaticBatchRenderer.h"

namespace engine {

void Rotator::Update() {
    // Scaling by the frame time keeps the speed independent of frame rate: 90 degrees per second
    // over 0.02 s turns 1.8 degrees.
    if (World* w = world()) transform()->Rotate(degreesPerSecond * w->time.deltaTime, worldSpace);
}

void RegisterRenderComponents() {
    auto& r = ComponentRegistry::Get();
    // sortingOrder is inherited, so its plain member pointer has a base class type; the cast makes
    // it a MeshRenderer member like the other fields.
    r.Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::materialRef)
        .Field("sortingOrder", static_cast<int MeshRenderer::*>(&MeshRenderer::sortingOrder));
    r.Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth);
    r.Register<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
    r.Register<StaticBatchRenderer>("StaticBatchRenderer");
    r.Register<Rotator>("Rotator").Field("degreesPerSecond", &Rotator::degreesPerSecond).Field("worldSpace", &Rotator::worldSpace);
}

}  // namespace engine
