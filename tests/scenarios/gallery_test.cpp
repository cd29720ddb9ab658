// The gallery at a small phone size: a picture of every weapon this build can launch, the
// screens and the index; each weapon's picture shows something, and differs around the
// place the weapon was tapped from the same moment of the same session played without taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Gallery.h"
#include "support/PngFile.h"

namespace fs = std::filesystem;

namespace {

struct Png : PngFile {
    using PngFile::PngFile;
    // Standard deviation of the brightness: a blank (one-colour) frame has none.
    double Spread() const {
        double sum = 0, sq = 0;
        const size_t n = rgba.size() / 4;
        for (size_t i = 0; i < n; ++i) {
            const double v = (rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2]) / 3.0;
            sum += v, sq += v * v;
        }
        return n ? std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n))) : 0;
    }
    // Mean absolute difference of the colours over a box around (x, y), rows from the top.
    double Difference(const Png& o, int cx, int cy, int half) const {
        double sum = 0;
        long n = 0;
        for (int y = std::max(0, cy - half); y <= std::min(h - 1, cy + half); ++y)
            for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x)
                for (int c = 0; c < 3; ++c, ++n) {
                    const size_t i = (static_cast<size_t>(y) * w + x) * 4 + c;
                    sum += std::abs(int(rgba[i]) - int(o.rgba[i]));
                }
        return n ? sum / n : 0;
    }
};

TEST(Gallery, DrawsEveryAvailableWeaponTheScreensAndTheIndex) {
    const fs::path dir = fs::path(RUINBOX_TEST_OUT) / "gallery", control = fs::path(RUINBOX_TEST_OUT) / "gallery-untouched";
    fs::remove_all(dir);
    fs::remove_all(control);
    constexpr int kW = 216, kH = 468;
    ruinbox::AppOptions o;
    o.gallery = dir.string();
    o.dataDir = (dir / "data").string();
    const ruinbox::GalleryResult result = ruinbox::DrawGallery(o, {{kW, kH}});
    ASSERT_TRUE(result.failed.empty()) << result.failed.front();
    o.gallery = control.string();
    o.dataDir = (control / "data").string();
    ASSERT_TRUE(ruinbox::DrawGallery(o, {{kW, kH}}, true).failed.empty());

    // Every row of the table is drawn or named as missing, never both, never neither.
    std::set<std::string> drawn;
    for (const auto& p : result.weapons) drawn.insert(p.file);
    for (const ruinbox::GalleryMoment& m : ruinbox::GalleryMoments()) {
        const std::string file = std::string(m.mode) + "-" + m.name + "-216x468.png";
        const bool missing = std::any_of(result.missing.begin(), result.missing.end(), [&](const std::string& s) {
            return s.rfind(std::string(m.mode) + " " + m.name + ":", 0) == 0;
        });
        EXPECT_NE(drawn.count(file) == 1, missing) << m.mode << " " << m.name;
        EXPECT_EQ(fs::exists(dir / file), !missing) << file;
    }
    EXPECT_EQ(result.drawn + static_cast<int>(result.missing.size()), static_cast<int>(ruinbox::GalleryMoments().size()));
    EXPECT_GE(result.drawn, 21) << "all fifteen planet weapons and the six city weapons built before the attackers";

    for (const char* screen : {"home", "planet-select", "planet-gameplay", "city-select", "city-gameplay"}) {
        const Png p(dir / (std::string(screen) + "-216x468.png"));
        ASSERT_EQ(p.w, kW) << screen;
        EXPECT_GT(p.Spread(), 10) << screen << " is blank";
    }
    for (const ruinbox::GalleryPicture& pic : result.weapons) {
        const Png p(dir / pic.file), untouched(control / pic.file);
        ASSERT_EQ(p.w, kW) << pic.file;
        ASSERT_EQ(untouched.w, kW) << pic.file;
        EXPECT_GT(p.Spread(), 10) << pic.file << " is blank";
        const int x = static_cast<int>(pic.tapX), y = kH - 1 - static_cast<int>(pic.tapY);
        EXPECT_GT(p.Difference(untouched, x, y, kW / 5), 2.0) << pic.file << " looks like the untouched scene where it struck";
    }

    std::ifstream in(dir / "index.html");
    const std::string index{std::istreambuf_iterator<char>(in), {}};
    for (const ruinbox::GalleryPicture& pic : result.weapons) EXPECT_NE(index.find(pic.file), std::string::npos) << pic.file;
    for (const std::string& m : result.missing) EXPECT_NE(index.find(m), std::string::npos) << m;
}

}  // namespace
