// The report's frame-time figures: exact for a short run, within 0.1 % for a soak of
// millions of frames (which no longer keeps every sample).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/FrameStats.h"

namespace {

double Exact(std::vector<double> s, double p) {
    std::sort(s.begin(), s.end());
    const size_t rank = std::clamp<size_t>(static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size()))), 1, s.size());
    return s[rank - 1];
}

TEST(FrameStats, PercentilesOfShortAndLongRuns) {
    struct Case {
        size_t frames;
        double tolerance;  // relative
    };
    for (const Case c : {Case{1, 0}, Case{7, 0}, Case{5400, 0}, Case{400'000, 1e-3}}) {
        SCOPED_TRACE(c.frames);
        ruinbox::FrameStats stats;
        std::vector<double> all;
        uint64_t x = 12345;
        for (size_t i = 0; i < c.frames; ++i) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            // Mostly a quarter millisecond, now and then a long frame.
            const double u = static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
            const double ms = u < 0.99 ? 0.2 + 0.1 * u : 1.0 + 40.0 * (u - 0.99) * 100;
            stats.Add(ms);
            all.push_back(ms);
        }
        EXPECT_EQ(stats.count(), c.frames);
        EXPECT_EQ(stats.Max(), *std::max_element(all.begin(), all.end()));
        for (double p : {50.0, 99.0, 100.0}) {
            const double exact = Exact(all, p);
            EXPECT_NEAR(stats.Percentile(p), exact, exact * c.tolerance + 1e-12) << "p" << p;
        }
    }
    EXPECT_EQ(ruinbox::FrameStats().Percentile(50), 0);
}

}  // namespace
