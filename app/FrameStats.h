// Simulation time per frame, for the report's p50 / p99 / max and the stress runs.
//
// The first 65,536 frames are kept as they are, so a short run's percentiles are exact.
// Past that they are folded into a histogram of bins 0.1 % wide, so a soak of millions of
// frames holds a fixed few hundred kilobytes instead of growing without end, and its
// percentiles are within 0.1 % of the exact ones. The maximum is always exact.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ruinbox {

class FrameStats {
public:
    void Add(double ms) {
        if (!(ms >= 0) || !std::isfinite(ms)) ms = 0;
        max_ = std::max(max_, ms);
        ++count_;
        if (bins_.empty()) {
            samples_.push_back(ms);
            if (samples_.size() >= kExactSamples) Fold();
        } else {
            ++bins_[Bin(ms)];
        }
    }
    size_t count() const { return count_; }
    // Nearest-rank percentile in milliseconds; 0 without samples.
    double Percentile(double p) const {
        if (count_ == 0) return 0;
        const size_t rank = std::clamp<size_t>(static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(count_))), 1, count_);
        if (bins_.empty()) {
            std::vector<double> s = samples_;
            std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(rank - 1), s.end());
            return s[rank - 1];
        }
        size_t seen = 0;
        for (size_t b = 0; b < bins_.size(); ++b) {
            seen += bins_[b];
            if (seen >= rank) return std::min(max_, BinValue(b));
        }
        return max_;
    }
    double Max() const { return count_ == 0 ? 0 : max_; }

private:
    static constexpr size_t kExactSamples = 1u << 16;
    // Bins grow by 0.1 % from 1 µs; everything below falls into the first, everything past
    // a minute into the last.
    static constexpr double kFirst = 1e-3;
    static constexpr double kGrowth = 1.001;
    static constexpr size_t kBins = 11000;  // kFirst * kGrowth^kBins ≈ 60,000 ms

    static size_t Bin(double ms) {
        if (ms <= kFirst) return 0;
        const double b = std::log(ms / kFirst) / std::log(kGrowth);
        return std::min(kBins - 1, static_cast<size_t>(b) + 1);
    }
    // The middle of a bin (geometrically): within 0.05 % of anything in it.
    static double BinValue(size_t b) {
        if (b == 0) return kFirst;
        return kFirst * std::pow(kGrowth, static_cast<double>(b) - 0.5);
    }
    void Fold() {
        bins_.assign(kBins, 0);
        for (double ms : samples_) ++bins_[Bin(ms)];
        std::vector<double>().swap(samples_);
    }

    std::vector<double> samples_;
    std::vector<uint32_t> bins_;
    size_t count_ = 0;
    double max_ = 0;
};

}  // namespace ruinbox
