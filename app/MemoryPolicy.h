// How the executable's heap behaves over a long run. glibc gives every thread that
// allocates an arena of its own and keeps what is freed in each: with the mesher's and
// painter's worker threads that is a dozen arenas, each holding the high-water mark of its
// thread's bursts, and resident memory creeps up for hours. The game caps the arenas and
// hands freed pages back to the system between frames every so often.
//
//   MemoryPolicy::Apply();                  // first thing in main, before any thread starts
//   if (MemoryPolicy::TrimDue(frame)) MemoryPolicy::Trim();   // between frames
#pragma once

namespace ruinbox {

class MemoryPolicy {
public:
    // Arenas the allocator may create, whatever the number of threads.
    static constexpr int kMaxArenas = 4;
    // Frames between two trims (about forty seconds at 90 frames a second).
    static constexpr long kTrimEveryFrames = 3600;

    static void Apply();
    static bool TrimDue(long frame) { return frame > 0 && frame % kTrimEveryFrames == 0; }
    // Returns free pages at the top and inside every arena to the system.
    static void Trim();
};

}  // namespace ruinbox
