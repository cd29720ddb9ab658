// The frame service that wakes the background worker, and so the deferred dabs, at a few
// points of each frame (see engine/core/BackgroundFrameBatch.h). A deferred PaintableTexture
// asks its world for it on its first dab.
#pragma once

#include "engine/core/BackgroundFrameBatch.h"

namespace engine {

using PaintFrameBatch = BackgroundFrameBatch;

}  // namespace engine
