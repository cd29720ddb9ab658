/*
 * Merges the meshes of the pieces below an object into one mesh per material and hands those to
 * the renderer while combined. Awake gathers the pieces and switches their own renderers off, so
 * nothing is drawn twice; SetCombined swaps the two ways of drawing. Build runs once, at the first
 * Collect while combined or the first BatchCount, and its result is kept through later switches.
 */
#include "engine/render/StaticBatchRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void StaticBatchRenderer::Awake() {
    pieces_ = gameObject()->GetComponentsInChildren<MeshRenderer>(true);
    ApplyToPieces();
}

void StaticBatchRenderer::SetCombined(bool value) {
    if (combined_ == value) return;
    combined_ = value;
    ApplyToPieces();
}

void StaticBatchRenderer::ApplyToPieces() {
    for (MeshRenderer* r : pieces_) r->SetEnabled(!combined_);
}

int StaticBatchRenderer::BatchCount() {
    if (!built_) Build();
    return static_cast<int>(batches_.size());
}

void StaticBatchRenderer::Build() {
    built_ = true;
    batches_.clear();
    const Matrix4 toLocal = transform()->worldToLocalMatrix();
    for (MeshRenderer* r : pieces_) {
        const auto& src = r->mesh.Get();
        const Material* mat = r->hasMaterialInstance() ? r->material() : r->sharedMaterial();
        if (!src || !mat) continue;
        // Points into batches_, so it is good only until the next push_back and is looked up again
        // for each piece.
        Batch* batch = nullptr;
        for (Batch& b : batches_)
            if (b.material == mat) batch = &b;
        if (!batch) {
            batches_.push_back({std::make_shared<Mesh>(), mat});
            batch = &batches_.back();
        }
        Mesh& dst = *batch->mesh;
        const Matrix4 m = toLocal * r->transform()->localToWorldMatrix();
        // The inverse transpose keeps normals perpendicular when a piece is scaled unevenly.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
        // Taken before this piece's vertices go in: after a first piece of 24 vertices, index 0 of
        // the second becomes 24.
        const uint32_t base = static_cast<uint32_t>(dst.positions.size());
        for (size_t i = 0; i < src->positions.size(); ++i) {
            dst.positions.push_back(Vector3(m * Vector4(src->positions[i], 1)));
            // Missing attributes get defaults so that all vertex arrays stay equally long.
            dst.normals.push_back(i < src->normals.size() ? glm::normalize(n * src->normals[i]) : Vector3(0, 1, 0));
            dst.uvs.push_back(i < src->uvs.size() ? src->uvs[i] : Vector2(0));
            dst.colors.push_back(i < src->colors.size() ? src->colors[i] : Color(1, 1, 1, 1));
        }
        for (uint32_t idx : src->indices) dst.indices.push_back(base + idx);
    }
    for (Batch& b : batches_) b.mesh->MarkChanged();
}

void StaticBatchRenderer::Collect(const ViewInfo&, std::vector<DrawItem>& out) {
    if (!combined_) return;
    if (!built_) Build();
    const Matrix4 model = transform()->localToWorldMatrix();
    for (const Batch& b : batches_) {
        DrawItem item;
        item.mesh = b.mesh.get();
        item.material = b.material;
        item.model = model;
        // Sorts by the middle of the merged mesh, as the object's origin may lie far from it.
        item.sortPosition = Vector3(model * Vector4(b.mesh->bounds().center, 1));
        item.sortingOrder = sortingOrder;
        out.push_back(item);
    }
}

}  // namespace engine
