// Which thread runs the frame. Objects, physics bodies, voxel edits and paint are not locked:
// only that thread may touch them, and workers hand their results back through the world's
// MainThreadQueue. Debug builds check it at the engine's entry points and stop at once with
// the name of the call made from elsewhere; release builds pay nothing:
//
//   void VoxelVolume::EditSphere(...) { ENGINE_MAIN_THREAD_ONLY("VoxelVolume::EditSphere"); ... }
//
// A World adopts the thread that constructs it as the main thread.
#pragma once

namespace engine::MainThread {

// The calling thread becomes the main thread.
void Adopt();
// True on the main thread (and before any thread was adopted).
bool IsCurrent();
// Logs `call` and aborts when not on the main thread.
void Require(const char* call);

}  // namespace engine::MainThread

#ifdef NDEBUG
#define ENGINE_MAIN_THREAD_ONLY(call) ((void)0)
#else
#define ENGINE_MAIN_THREAD_ONLY(call) ::engine::MainThread::Require(call)
#endif
