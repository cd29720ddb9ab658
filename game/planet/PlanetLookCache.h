// The planet maps the shells wear, kept once per process and, when a folder is set, on disk
// (PlanetLookFile), and made ahead: after the planet scene has loaded, a background thread
// draws (or reads) the maps the scene can show one at a time, the carousel neighbours of the
// shown planet first, so a planet switch finds its map ready. The first maps it is asked for
// (those one swipe away) it makes at the game's own priority, so a machine kept busy by play
// cannot starve them; the rest at the lowest.
//
//   PlanetLookCache::SetFolder(dataDir / "cache");          // the game; tests leave it empty
//   PlanetLookCache::MakeAhead({{2, 1024, 512}, {3, 1024, 512}});
//   auto tex = PlanetLookCache::Texture({2, 1024, 512});    // ready, or read or drawn now
//
// A shell that wakes before its map is ready never shows a wrong one: Texture() takes it
// from memory, else from the disk, else draws it on all cores; if the background thread is
// drawing that very map, it gives up at its next row and the caller draws it.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "game/planet/PlanetLooks.h"

namespace engine {
class Texture;
}

class PlanetLookCache {
public:
    // The map of `look`, the same texture for every caller.
    static std::shared_ptr<engine::Texture> Texture(const PlanetLooks::Look& look);

    // Where maps are read from and saved to; empty (the default) keeps them in memory only.
    static void SetFolder(const std::filesystem::path& folder);
    static std::filesystem::path folder();

    // Makes `looks` in this order on the background thread, instead of what it was asked
    // before and has not begun; each made map not yet on disk is saved there. The first
    // `urgent` of them are made at normal priority (only on the thread's first call: it
    // never climbs back once at the lowest).
    static void MakeAhead(std::vector<PlanetLooks::Look> looks, size_t urgent = 0);
    // Waits until the background thread has nothing left to do.
    static void WaitMadeAhead();
    // Forgets the map of `look` in memory (its file stays); waits while it is being made.
    static void Forget(const PlanetLooks::Look& look);
};
