// Simulation time per frame, for the report's p50 / p99 / max and the stress runs.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace ruinbox {

class FrameStats {
public:
    void Add(double ms) { samples_.push_back(ms); }
    size_t count() const { return samples_.size(); }
    // Nearest-rank percentile in milliseconds; 0 without samples.
    double Percentile(double p) const {
        if (samples_.empty()) return 0;
        std::vector<double> s = samples_;
        std::sort(s.begin(), s.end());
        const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size())));
        return s[std::clamp<size_t>(rank, 1, s.size()) - 1];
    }
    double Max() const { return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end()); }

private:
    std::vector<double> samples_;
};

}  // namespace ruinbox
