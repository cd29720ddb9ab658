// The planet maps made ahead and kept on disk: whichever way a map is made (on all cores, on
// the background thread alone, read back from its file) it has the same bytes as one drawn
// afresh; a file that is not exactly a good map of its look is drawn over; a shell that asks
// for a map the background thread is still drawing gets the whole map.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Texture.h"
#include "game/planet/PlanetLookCache.h"
#include "game/planet/PlanetLookFile.h"
#include "game/planet/PlanetLooks.h"
#include "support/ByteFile.h"
#include "support/EveryPlanetLook.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using PlanetLooks::Look;

namespace {


std::string Named(const Look& look) { return PlanetLookFile::Name(look); }

// A scratch cache folder, never the player's data folder.
class PlanetLookCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.made());
        PlanetLookCache::SetFolder(dir);
    }
    void TearDown() override {
        PlanetLookCache::WaitMadeAhead();
        PlanetLookCache::SetFolder({});
    }
    // Made ahead and saved by the background thread, then forgotten in memory.
    void MakeAheadAndForget(const std::vector<Look>& looks) {
        PlanetLookCache::MakeAhead(looks);
        PlanetLookCache::WaitMadeAhead();
        for (const Look& look : looks) PlanetLookCache::Forget(look);
    }
    ScratchFolder scratch{"ruinbox-lookcache"};
    const fs::path dir = scratch.path();
};

}  // namespace

TEST(PlanetLooksDrawing, OnOneThreadAloneGivesTheSameBytesAsOnAllCores) {
    for (const Look& look : EveryPlanetLook(96, 48)) {
        SCOPED_TRACE(Named(look));
        const PlanetLooks::Image all = PlanetLooks::Draw(look);
        PlanetLooks::Image alone;
        std::thread([&] {
            PlanetLooks::DrawSeriallyOnThisThread([] { return false; });
            alone = PlanetLooks::Draw(look);
        }).join();
        ASSERT_EQ(alone.width, all.width);
        ASSERT_EQ(alone.height, all.height);
        EXPECT_TRUE(alone.rgba == all.rgba);
    }
}

TEST_F(PlanetLookCacheTest, MapsMadeAheadAreSavedAndReadBackAsDrawn) {
    const std::vector<Look> looks = EveryPlanetLook(64, 32);
    MakeAheadAndForget(looks);
    for (const Look& look : looks) {
        SCOPED_TRACE(Named(look));
        const fs::path file = dir / PlanetLookFile::Name(look);
        ASSERT_TRUE(fs::is_regular_file(file));
        const auto tex = PlanetLookCache::Texture(look);
        ASSERT_TRUE(tex);
        EXPECT_TRUE(tex->pixels() == PlanetLooks::Draw(look).rgba);
        EXPECT_EQ(PlanetLookCache::Texture(look), tex);  // one texture for every shell
    }
}

TEST_F(PlanetLookCacheTest, AShellTakesItsMapFromTheFile) {
    // A good file of different pixels: what the shell gets shows it was read, not drawn.
    const Look look{2, 32, 16};
    std::vector<uint8_t> marked = PlanetLooks::Draw(look).rgba;
    for (size_t i = 0; i < marked.size(); i += 4) marked[i] = 7;
    ASSERT_TRUE(PlanetLookFile::Save(dir / PlanetLookFile::Name(look), look, marked));
    PlanetLookCache::Forget(look);
    EXPECT_TRUE(PlanetLookCache::Texture(look)->pixels() == marked);
    PlanetLookCache::Forget(look);
}

TEST_F(PlanetLookCacheTest, AFileThatIsNotAGoodMapOfItsLookIsDrawnOver) {
    const Look look{5, 32, 16};
    const std::vector<uint8_t> drawn = PlanetLooks::Draw(look).rgba;
    const fs::path file = dir / PlanetLookFile::Name(look);
    MakeAheadAndForget({look});
    const std::vector<char> good = ReadBytes(file);
    ASSERT_EQ(good.size(), 32 + drawn.size());
    auto with = [&](size_t at, const void* bytes, size_t n) {
        std::vector<char> b = good;
        std::memcpy(b.data() + at, bytes, n);
        return b;
    };
    const uint32_t other = 2, otherVersion = PlanetLookFile::kLookVersion + 1;
    const int32_t otherKind = 6, huge = 1 << 30, half = 16;
    const uint64_t otherHash = 0x1234;
    // Offsets: magic 0, format 4, look version 8, kind 12, width 16, height 20, hash 24, pixels 32.
    struct Case {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", std::vector<char>(good.begin(), good.begin() + 32)},
        {"cut short", std::vector<char>(good.begin(), good.end() - 1)},
        {"one byte more", [&] { auto b = good; b.push_back(0); return b; }()},
        {"other magic", with(0, "RBPX", 4)},
        {"other format", with(4, &other, 4)},
        {"older look version", with(8, &otherVersion, 4)},
        {"another planet's map", with(12, &otherKind, 4)},
        {"other width", with(16, &half, 4)},
        {"huge height", with(20, &huge, 4)},
        {"other hash", with(24, &otherHash, 8)},
        {"a pixel changed", with(32 + 100, "\x01", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, c.bytes);
        PlanetLookCache::Forget(look);
        EXPECT_TRUE(PlanetLookCache::Texture(look)->pixels() == drawn);
        MakeAheadAndForget({look});  // the background thread saves the drawn map over it
        EXPECT_EQ(ReadBytes(file), good);
    }
}

TEST_F(PlanetLookCacheTest, ALinkInTheCacheFolderIsReplacedNeverWrittenThrough) {
    const Look look{7, 32, 16};
    const fs::path file = dir / PlanetLookFile::Name(look), elsewhere = dir / "elsewhere";
    WriteBytes(elsewhere, {'k', 'e', 'e', 'p'});
    fs::create_symlink(elsewhere, file);
    PlanetLookCache::Forget(look);
    MakeAheadAndForget({look});
    EXPECT_EQ(ReadBytes(elsewhere), (std::vector<char>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::is_symlink(file));
    PlanetLooks::Image read;
    EXPECT_TRUE(PlanetLookFile::Load(file, look, read));
    EXPECT_TRUE(read.rgba == PlanetLooks::Draw(look).rgba);
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(PlanetLookCacheTest, AMapWantedWhileTheBackgroundThreadDrawsItIsWhole) {
    // Without a folder every map is drawn, so the shell often asks mid-drawing.
    PlanetLookCache::SetFolder({});
    const Look look{0, 512, 256};
    const std::vector<uint8_t> drawn = PlanetLooks::Draw(look).rgba;
    for (int waitMs : {0, 1, 3, 10, 30}) {
        SCOPED_TRACE(waitMs);
        PlanetLookCache::WaitMadeAhead();
        PlanetLookCache::Forget(look);
        PlanetLookCache::MakeAhead({look});
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        EXPECT_TRUE(PlanetLookCache::Texture(look)->pixels() == drawn);
    }
    PlanetLookCache::WaitMadeAhead();
    EXPECT_TRUE(PlanetLookCache::Texture(look)->pixels() == drawn);
    PlanetLookCache::Forget(look);
}
