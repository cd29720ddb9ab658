// Draws a mesh with a material at its object's transform.
//
//   auto* r = obj->AddComponent<MeshRenderer>();
//   r->mesh = MeshRef("mesh:sphere?segments=48");
//   r->SetSharedMaterial(Material::Load("Materials/Planet"));
//   r->material()->SetColor("_TintColor", Color(1, 0, 0));   // this renderer only
//   r->sharedMaterial()->SetFloat("_SliceRange", 7.0f);       // everyone using it
//
// material() makes a per-renderer copy of the shared material on its first call and
// returns that copy from then on; sharedMaterial() reads (and writes) the shared one.
#pragma once

#include <memory>

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Drawable {
public:
    MeshRenderer() = default;
    // A copy gets its own copy of an existing material instance, never a shared one.
    MeshRenderer(const MeshRenderer& other)
        : Drawable(other), mesh(other.mesh), materialRef(other.materialRef),
          instance_(other.instance_ ? other.instance_->Clone() : nullptr) {}

    MeshRef mesh;
    MaterialRef materialRef;  // the template's "material" field

    Material* sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    Material* material();
    bool hasMaterialInstance() const { return instance_ != nullptr; }
    // World-space box around the mesh.
    Bounds worldBounds() const;

    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    std::shared_ptr<Material> instance_;
};

}  // namespace engine
