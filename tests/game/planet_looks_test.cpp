// The planet maps and pictures keep their bytes: the maps are cached on players' disks under
// a content version, so a faster drawing must give every map exactly the pixels it gave
// before. The fingerprints below were taken from the drawing those files were made with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/planet/PlanetLooks.h"
#include "support/ByteHash.h"

namespace {

using PlanetLooks::Look;

uint64_t Fingerprint(const PlanetLooks::Image& img) {
    ByteHash h;
    h.Add(img.rgba.data(), img.rgba.size());
    return h.value;
}

struct RecordedMap {
    Look look;
    uint64_t hash;
};

struct RecordedPicture {
    int index;
    uint64_t hash;
};

}  // namespace

// Every map at the size the scene gives it, and at an odd size whose rows do not fill whole
// groups of pixels. (Drawn on one thread alone a map has the same bytes: the cache test.)
TEST(PlanetLooksBytes, EveryMapKeepsItsPixels) {
    static const RecordedMap recorded[] = {
        {{0, 1024, 512}, 0xe83bee26b51e66baull},
        {{1, 1024, 512}, 0x1b894db9c02d32fdull},
        {{2, 1024, 512}, 0x1bd7483c31a05d7full},
        {{3, 1024, 512}, 0xc0964d071a6daa19ull},
        {{4, 1024, 512}, 0x85145a6749a8ebf5ull},
        {{5, 1024, 512}, 0xad787936cde99ee5ull},
        {{6, 1024, 512}, 0x62a2f3f91cb74ebcull},
        {{7, 1024, 512}, 0x387fef366a992d87ull},
        {{8, 1024, 512}, 0x9883d2635e058272ull},
        {{100, 1024, 512}, 0xc565a57daeca4b56ull},
        {{101, 128, 1024}, 0x21930d044643a383ull},
        {{0, 101, 47}, 0x4bfb50a353e61b28ull},
        {{1, 101, 47}, 0xcc81e08acf80c62full},
        {{2, 101, 47}, 0x979a43dddd68e684ull},
        {{3, 101, 47}, 0xdfaf4d718e86a509ull},
        {{4, 101, 47}, 0x70c66414173fb580ull},
        {{5, 101, 47}, 0x207e84eb9aee0e9dull},
        {{6, 101, 47}, 0x10985e20d7e958a8ull},
        {{7, 101, 47}, 0xd90b2fa52788b0a4ull},
        {{8, 101, 47}, 0x3fbca1412defcc0bull},
        {{100, 101, 47}, 0xd72d5be798041654ull},
        {{101, 13, 101}, 0xf3894644606edeeeull},
    };
    for (const RecordedMap& r : recorded)
        EXPECT_EQ(Fingerprint(PlanetLooks::Draw(r.look)), r.hash)
            << "look " << r.look.kind << " at " << r.look.width << "x" << r.look.height;
}

// The pictures the screens show at the sprite size, which draw the surfaces point by point.
TEST(PlanetLooksBytes, PlanetAndNebulaPicturesKeepTheirPixels) {
    static const RecordedPicture planets[] = {
        {0, 0x02e531e36302b617ull},
        {1, 0x17f33cf333fd3cbaull},
        {2, 0x9b4deb0d16157521ull},
        {3, 0xc29a1e9c08640b4cull},
        {4, 0x38555136251f058eull},
        {5, 0xf482d4626f3174f3ull},
        {6, 0x4f6c67b17d4daf89ull},
        {7, 0x9e6e033eaf8b4b5cull},
        {8, 0xcc2e9669f413e1eeull},
    };
    static const RecordedPicture nebulas[] = {
        {0, 0x4f35398c74d500dcull},
        {1, 0x17019af97111862aull},
        {2, 0x65386453bf83d9d5ull},
        {3, 0x85fa425eceff4446ull},
        {4, 0x2b03ec150e43f9dcull},
        {5, 0x5d5cf2efbb9e7018ull},
    };
    for (const RecordedPicture& r : planets)
        EXPECT_EQ(Fingerprint(PlanetLooks::PlanetPicture(static_cast<PlanetType>(r.index), 256)), r.hash) << "planet " << r.index;
    for (const RecordedPicture& r : nebulas)
        EXPECT_EQ(Fingerprint(PlanetLooks::NebulaPicture(r.index, 455, 256)), r.hash) << "nebula " << r.index;
}

// One texel's colour asked for alone (SurfaceColor at TexelDirection) is the map's texel.
TEST(PlanetLooksBytes, OneTexelAloneIsTheMapsTexel) {
    const auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const int w = 67, h = 33;
    for (int planet = 0; planet < 9; ++planet) {
        PlanetLooks::Image map = PlanetLooks::Draw({planet, w, h});
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 3) {
                const engine::Color c = PlanetLooks::SurfaceColor(static_cast<PlanetType>(planet), PlanetLooks::TexelDirection(x, y, w, h));
                const uint8_t* texel = map.At(x, y);
                EXPECT_TRUE(texel[0] == byte(c.r) && texel[1] == byte(c.g) && texel[2] == byte(c.b) && texel[3] == 255)
                    << "planet " << planet << " texel " << x << ", " << y;
            }
    }
}
