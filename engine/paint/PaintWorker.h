// Deferred dabs (PaintableTexture::deferPainting) are applied on the engine's background
// worker: one thread, the dabs of every deferred texture in the order they were queued, a
// ticket per dab (see engine/core/BackgroundWorker.h). The paint module's name for it.
#pragma once

#include "engine/core/BackgroundWorker.h"

namespace engine {

using PaintWorker = BackgroundWorker;

}  // namespace engine
