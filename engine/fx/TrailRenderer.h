// A fading ribbon behind a moving object: a point is recorded whenever the object moved
// `minVertexDistance`, and points older than `time` seconds drop off the tail. Clear()
// forgets them all (a pooled rocket must not streak from where it last flew).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class TrailRenderer : public Drawable {
public:
    TrailRenderer();
    TrailRenderer(const TrailRenderer& other);
    ~TrailRenderer() override;

    float time = 0.5f;
    float startWidth = 0.2f, endWidth = 0.0f;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    MaterialRef materialRef{std::string("Materials/LineAdditive")};

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }

    void LateUpdate() override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::vector<Point> points_;  // oldest first
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
