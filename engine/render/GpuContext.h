// Which GL context the GPU mirrors of textures and meshes belong to. Each new renderer
// context starts a new epoch; an id from an older epoch is stale and is recreated (never
// freed: its context is gone with it).
#pragma once

#include <cstdint>

namespace engine {

struct GpuContext {
    static uint32_t epoch();
    static void Begin();  // a new context was made current
};

}  // namespace engine
