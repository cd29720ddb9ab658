/*
 * Turns a list of points into a curve with a table of cumulative lengths, so that a fraction of
 * the distance can be mapped to a spline parameter. Build must run first, since it fills both the
 * points and the table; ParameterAt then searches the table, and Evaluate and Derivative work from
 * the points alone.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CatmullRomPath::Build(std::span<const Vector3> points, PathType type, int resolution) {
    // `points` must not view this path's own points_, because assign overwrites that storage while
    // reading.
    points_.assign(points.begin(), points.end());
    type_ = type;
    resolution_ = std::clamp(resolution, 1, 1000);
    lengths_.clear();
    const int segments = segmentCount();
    if (segments == 0) {
        lengths_.push_back(0);
        return;
    }
    // A straight segment has constant speed in u, so one sample measures it exactly.
    const int samples = type_ == PathType::Linear ? 1 : resolution_;
    lengths_.reserve(static_cast<size_t>(segments) * samples + 1);
    lengths_.push_back(0);
    Vector3 prev = points_.front();
    float total = 0;
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= samples; ++k) {
            // The table holds segments * samples + 1 entries, and entry i belongs to u = i /
            // samples; ParameterAt relies on that layout.
            const Vector3 p = k == samples ? points_[s + 1] : Evaluate(s + static_cast<float>(k) / samples);
            total += glm::length(p - prev);
            lengths_.push_back(total);
            prev = p;
        }
    }
}

void CatmullRomPath::Translate(const Vector3& delta) {
    // Moving all points equally changes no distance, so lengths_ stays valid.
    for (Vector3& p : points_) p += delta;
}

Vector3 CatmullRomPath::Control(int i) const {
    const int n = static_cast<int>(points_.size());
    // Needs at least two points. For x = 0 and 1 the mirrored point before the start is 2 * 0 - 1
    // = -1.
    if (i < 0) return 2.0f * points_[0] - points_[1];
    if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
    return points_[i];
}

Vector3 CatmullRomPath::Evaluate(float u) const {
    if (points_.empty()) return Vector3(0);
    const int segments = segmentCount();
    if (segments == 0 || !(u > 0)) return points_.front();
    if (u >= static_cast<float>(segments)) return points_.back();
    const int s = static_cast<int>(u);
    const float t = u - static_cast<float>(s);
    if (t == 0) return points_[s];
    if (type_ == PathType::Linear) return points_[s] + (points_[s + 1] - points_[s]) * t;
    const Vector3 p0 = Control(s - 1), p1 = points_[s], p2 = points_[s + 1], p3 = Control(s + 2);
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vector3 CatmullRomPath::Derivative(float u) const {
    const int segments = segmentCount();
    if (segments == 0) return Vector3(0);
    u = std::clamp(u, 0.0f, static_cast<float>(segments));
    // At u = segments this keeps the last segment with t = 1, so s + 1 stays in range.
    const int s = std::min(static_cast<int>(u), segments - 1);
    const float t = u - static_cast<float>(s);
    if (type_ == PathType::Linear) return points_[s + 1] - points_[s];
    const Vector3 p0 = Control(s - 1), p1 = points_[s], p2 = points_[s + 1], p3 = Control(s + 2);
    return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                   3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t);
}

float CatmullRomPath::ParameterAt(float fraction) const {
    const int segments = segmentCount();
    if (segments == 0 || !(fraction > 0)) return 0;
    if (fraction >= 1) return static_cast<float>(segments);
    const float total = length();
    if (total <= 0) return fraction * segments;
    const float d = fraction * total;
    // lengths_ is sorted: find the sample interval holding distance d.
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
    // lengths_[0] is 0 and d is not negative, so hi is at least 1; the cap covers a d that rounds
    // up to the total. For straight segments with lengths_ 0, 1, 4 and fraction 0.5, d is 2, lo is
    // 1 and local is 1/3, so u is 1.333.
    const size_t hi = std::min(static_cast<size_t>(it - lengths_.begin()), lengths_.size() - 1);
    const size_t lo = hi - 1;
    const float span = lengths_[hi] - lengths_[lo];
    const float local = span > 0 ? (d - lengths_[lo]) / span : 0;
    const int samples = type_ == PathType::Linear ? 1 : resolution_;
    return (static_cast<float>(lo) + local) / static_cast<float>(samples);
}

}  // namespace engine
