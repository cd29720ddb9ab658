// A path through a list of points in full 3D: a uniform Catmull-Rom spline (it passes
// through every point, with the ends extended by mirroring their neighbours) or straight
// segments. Path tweens move along it at constant speed by arc length; `resolution`
// samples per segment measure that length, so more samples make long curvy paths closer
// to constant speed.
//
//   engine::CatmullRomPath path;
//   path.Build(points, engine::PathType::CatmullRom, 10);
//   Vector3 p = path.PointAt(0.5f);          // halfway along the length
//   Vector3 q = path.Evaluate(2.0f);         // exactly points[2]
#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PathType { Linear, CatmullRom };

class CatmullRomPath {
public:
    // Keeps its buffers between builds, so a reused path does not allocate.
    void Build(std::span<const Vector3> points, PathType type = PathType::CatmullRom, int resolution = 10);
    // Moves the whole path (incremental loops of path tweens).
    void Translate(const Vector3& delta);

    // Position by spline parameter u in [0, segmentCount()]: u = i is points[i].
    Vector3 Evaluate(float u) const;
    // Direction of travel (not normalised) at parameter u.
    Vector3 Derivative(float u) const;
    // Position and parameter at a fraction of the arc length, 0 = first point, 1 = last.
    Vector3 PointAt(float fraction) const { return Evaluate(ParameterAt(fraction)); }
    float ParameterAt(float fraction) const;

    float length() const { return lengths_.empty() ? 0 : lengths_.back(); }
    int segmentCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }
    const std::vector<Vector3>& points() const { return points_; }
    PathType type() const { return type_; }
    int resolution() const { return resolution_; }

private:
    Vector3 Control(int i) const;

    std::vector<Vector3> points_;
    std::vector<float> lengths_;  // cumulative length at each sample; samples_ per segment
    PathType type_ = PathType::CatmullRom;
    int resolution_ = 10;
};

}  // namespace engine
