// A camera-facing line through a list of points, its width and colour blended from start
// to end. Points are world positions, or local to the object when useWorldSpace is off.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class LineRenderer : public Drawable {
public:
    LineRenderer();
    LineRenderer(const LineRenderer& other);
    ~LineRenderer() override;

    std::vector<Vector3> positions;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
    bool useWorldSpace = true;
    bool loop = false;
    MaterialRef materialRef{std::string("Materials/LineAdditive")};

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }
    void SetPosition(int i, const Vector3& p) {
        if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
    }
    Vector3 GetPosition(int i) const { return i >= 0 && i < positionCount() ? positions[static_cast<size_t>(i)] : Vector3(0.0f); }

    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
