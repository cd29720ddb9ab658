// Draws the MeshRenderers below its object as one mesh per material while `combined` is
// on, so an object made of many still pieces (a building of pre-cut fractions) costs one
// draw per material instead of one per piece. While combined the pieces' own renderers are
// switched off; SetCombined(false) hands drawing back to them (the pieces are moving).
//
//   auto* batch = building->AddComponent<engine::StaticBatchRenderer>();
//   batch->SetCombined(false);   // broken: every fraction draws itself
//   batch->SetCombined(true);    // whole again, pieces back in their recorded places
//
// The combined meshes are built on the first draw from the pieces' poses relative to this
// object at that moment, so pieces must be at rest in their recorded places by then (they
// are put back there before combining again). Pieces added later are not part of it.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Drawable.h"

namespace engine {

class MeshRenderer;

class StaticBatchRenderer : public Drawable {
public:
    StaticBatchRenderer() = default;
    StaticBatchRenderer(const StaticBatchRenderer& other) : Drawable(other), combined_(other.combined_) {}

    bool combined() const { return combined_; }
    void SetCombined(bool value);
    // The number of combined meshes (one per material), building them if needed.
    int BatchCount();

    void Awake() override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    struct Batch {
        std::shared_ptr<Mesh> mesh;
        const Material* material = nullptr;  // the piece's own (shared or instance); pieces outlive us
    };
    void Build();
    void ApplyToPieces();

    bool combined_ = true;
    bool built_ = false;
    std::vector<MeshRenderer*> pieces_;  // renderers of our own descendants
    std::vector<Batch> batches_;
};

}  // namespace engine
