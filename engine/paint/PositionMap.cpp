#include "engine/paint/PositionMap.h"

#include <algorithm>
#include <mutex>

#include "engine/paint/PaintableTexture.h"

namespace engine {
namespace {

struct Kept {
    PaintMesh mesh;
    int width = 0, height = 0;
    std::shared_ptr<const PositionMap> map;
};

// A planet scene paints three meshes (the shell, the clouds' shell, the ring); a few more
// leave room for tests and other scenes without holding many megabytes.
constexpr size_t kKeptMaps = 4;

std::mutex& KeptMutex() {
    static std::mutex m;
    return m;
}
std::vector<Kept>& KeptMaps() {
    static std::vector<Kept> kept;
    return kept;
}

bool SameMesh(const PaintMesh& a, const PaintMesh& b) {
    return a.positions == b.positions && a.uvs == b.uvs && a.indices == b.indices;
}

}  // namespace

std::shared_ptr<const PositionMap> PositionMap::Shared(const PaintMesh& mesh, int width, int height,
                                                       const std::function<PositionMap()>& build) {
    {
        std::lock_guard lock(KeptMutex());
        std::vector<Kept>& kept = KeptMaps();
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].width == width && kept[i].height == height && SameMesh(kept[i].mesh, mesh)) {
                std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return kept.front().map;
            }
    }
    // Built outside the lock: two threads wanting the same new map both build it, and both
    // get the same bytes.
    auto map = std::make_shared<const PositionMap>(build());
    std::lock_guard lock(KeptMutex());
    std::vector<Kept>& kept = KeptMaps();
    kept.insert(kept.begin(), Kept{mesh, width, height, map});
    if (kept.size() > kKeptMaps) kept.resize(kKeptMaps);
    return map;
}

void PositionMap::ClearShared() {
    std::lock_guard lock(KeptMutex());
    KeptMaps().clear();
}

}  // namespace engine
