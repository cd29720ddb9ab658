// Registration of cameras, lights and drawables with the world's renderer, and the small
// components' own logic.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

void Drawable::OnEnable() {
    if (World* w = world()) w->Service<Renderer>().Add(this);
}
// Uses FindService because with no renderer there is nothing to unregister from.
void Drawable::OnDisable() {
    if (World* w = world())
        if (auto* r = w->FindService<Renderer>()) r->Remove(this);
}

void Light::OnEnable() {
    if (World* w = world()) w->Service<Renderer>().Add(this);
}
void Light::OnDisable() {
    if (World* w = world())
        if (auto* r = w->FindService<Renderer>()) r->Remove(this);
}
Vector3 Light::direction() const { return transform() ? transform()->forward() : math::forward; }

// --- Camera ---

void Camera::OnEnable() {
    if (World* w = world()) w->Service<Renderer>().Add(this);
}
void Camera::OnDisable() {
    if (World* w = world())
        if (auto* r = w->FindService<Renderer>()) r->Remove(this);
}

// The first match in the renderer's list wins; the cameras' depth is not compared.
Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    auto* r = w->FindService<Renderer>();
    if (!r) return nullptr;
    for (Camera* c : r->cameras())
        if (c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

// Each axis is overridden separately, and an override of 0 goes back to the Screen size.
float Camera::pixelWidth() const { return overrideW_ > 0 ? overrideW_ : static_cast<float>(Screen::width()); }
float Camera::pixelHeight() const { return overrideH_ > 0 ? overrideH_ : static_cast<float>(Screen::height()); }

ViewInfo Camera::view() const {
    ViewInfo v;
    const Transform* t = transform();
    if (t) {
        v.position = t->position();
        const Quaternion q = t->rotation();
        v.forward = q * math::forward;
        v.up = q * math::up;
    }
    // For forward (0,0,1) and up (0,1,0) this gives (-1,0,0). lookAt derives its side axis the
    // same way, so the point conversions below agree with the view matrix.
    v.right = glm::cross(v.forward, v.up);
    v.view = glm::lookAt(v.position, v.position + v.forward, v.up);
    v.projection = projectionMatrix();
    v.viewProjection = v.projection * v.view;
    return v;
}

Matrix4 Camera::viewMatrix() const { return view().view; }

Matrix4 Camera::projectionMatrix() const {
    // Keeps the planes positive and apart, since the projection divides by their distance: near
    // 0.3 with far 0.1 gives a far plane of 0.3003.
    const float n = std::max(1e-4f, nearClipPlane), f = std::max(n * 1.001f, farClipPlane);
    if (orthographic) {
        // Size 5 on a 1280x720 screen shows 10 units vertically and about 17.8 horizontally.
        const float h = orthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

namespace {
// Half the view's extent at distance d along the view direction.
Vector2 HalfExtent(const Camera& c, float d) {
    // The clamp must match the one in projectionMatrix, or converted points drift from what is
    // drawn. At 60 degrees and d = 20 the half height is 20 * tan(30°), about 11.55.
    const float h = c.orthographic ? c.orthographicSize : d * std::tan(glm::radians(std::clamp(c.fieldOfView, 0.01f, 179.0f)) / 2);
    return {h * c.aspect(), h};
}
}  // namespace

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    const ViewInfo v = view();
    // Maps pixels to -1..1: on a 1280x720 screen (640, 360) becomes (0, 0), straight ahead, and
    // (1280, 720) becomes (1, 1), the top-right corner.
    const Vector2 ndc(2 * s.x / pixelWidth() - 1, 2 * s.y / pixelHeight() - 1);
    const Vector2 half = HalfExtent(*this, s.z);
    return v.position + v.forward * s.z + v.right * (ndc.x * half.x) + v.up * (ndc.y * half.y);
}

// Inverse of ScreenToWorldPoint. A point behind the camera gets a negative z, and in perspective
// its x and y come out mirrored, so check z before using them.
Vector3 Camera::WorldToScreenPoint(const Vector3& p) const {
    const ViewInfo v = view();
    const Vector3 rel = p - v.position;
    const float d = glm::dot(rel, v.forward);
    const Vector2 half = HalfExtent(*this, d);
    // In perspective the extent is zero at the camera's own depth; such a point lands on the
    // screen centre instead of dividing by zero.
    const float nx = half.x != 0 ? glm::dot(rel, v.right) / half.x : 0;
    const float ny = half.y != 0 ? glm::dot(rel, v.up) / half.y : 0;
    return {(nx + 1) * 0.5f * pixelWidth(), (ny + 1) * 0.5f * pixelHeight(), d};
}

Ray Camera::ScreenPointToRay(const Vector2& px) const {
    const Vector3 onNear = ScreenToWorldPoint({px.x, px.y, nearClipPlane});
    // Orthographic rays are parallel and differ only in origin; perspective rays fan out from the
    // camera position. Both start on the near plane, not at the camera.
    if (orthographic) return {onNear, view().forward};
    const Vector3 origin = transform() ? transform()->position() : Vector3(0.0f);
    return {onNear, math::SafeNormalize(onNear - origin)};
}

// --- MeshRenderer ---

Material* MeshRenderer::sharedMaterial() const { return materialRef.Get().get(); }

// Dropping the instance makes the new shared material the one drawn. Don't keep a pointer from
// material() across this call.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    materialRef = MaterialRef(std::move(m));
    instance_.reset();
}

// The first call gives this renderer its own material, which Collect then prefers. Use
// sharedMaterial() just to look, as it creates nothing.
Material* MeshRenderer::material() {
    if (!instance_) {
        if (const auto& shared = materialRef.Get())
            instance_ = shared->Clone();
        else
            instance_ = std::make_shared<Material>("Standard");
    }
    return instance_.get();
}

Bounds MeshRenderer::worldBounds() const {
    const auto& m = mesh.Get();
    if (!m || !transform()) return {};
    const Matrix4& M = transform()->localToWorldMatrix();
    const Bounds& b = m->bounds();
    const Vector3 c = Vector3(M * Vector4(b.center, 1));
    // Sums the absolute matrix columns scaled by the extents, giving the axis-aligned box around
    // the transformed one. A cube with extents of 1 turned 45 degrees about y gets x and z extents
    // of about 1.41, and mirroring scales cannot make them negative.
    Vector3 e(0.0f);
    for (int i = 0; i < 3; ++i) e += glm::abs(Vector3(M[i])) * b.extents[i];
    return Bounds::FromCenterExtents(c, e);
}

void MeshRenderer::Collect(const ViewInfo&, std::vector<DrawItem>& out) {
    const auto& m = mesh.Get();
    const Material* mat = instance_ ? instance_.get() : materialRef.Get().get();
    if (!m || !mat) return;
    DrawItem item;
    // The item holds raw pointers, so the mesh and material must outlive its use.
    item.mesh = m.get();
    item.material = mat;
    item.model = transform()->localToWorldMatrix();
    // Sorts by the centre of the bounds, since a mesh's origin may lie far from its geometry.
    item.sortPosition = Vector3(item.model * Vector4(m->bounds().center, 1));
    item.sortingOrder = sortingOrder;
    out.push_back(item);
}

}  // namespace engine
