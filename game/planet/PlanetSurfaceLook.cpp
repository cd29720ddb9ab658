/*
 * Chooses the generated look of one planet part and, on waking, hands its texture and, except for
 * the ring, a sphere mesh to the components beside it.
 */
#include "game/planet/PlanetSurfaceLook.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/MeshRenderer.h"
#include "game/planet/PlanetLookCache.h"

PlanetLooks::Look PlanetSurfaceLook::look() const {
    // Out-of-range settings are pulled to the nearest limit: a width of 8 becomes 16, a planet of
    // 12 becomes 8.
    const int w = std::clamp(textureWidth, 16, 4096), h = std::clamp(textureHeight, 8, 4096);
    switch (part) {
        case 1: return {PlanetLooks::Look::kClouds, w, h};
        case 2: return {PlanetLooks::Look::kRing, w, h};
        default: return {std::clamp(planet, 0, 8), w, h};
    }
}

void PlanetSurfaceLook::Awake() {
    const PlanetLooks::Look wears = look();
    std::shared_ptr<engine::Texture> tex = PlanetLookCache::Texture(wears);
    if (auto* r = GetComponent<engine::MeshRenderer>(); r && part != 2)
        r->mesh = engine::MeshRef(PlanetLooks::ShellMesh(radius, segments));
    if (auto* p = GetComponent<engine::PaintableTexture>()) {
        p->source = engine::TextureRef(tex);
        // Takes the clamped size, so the paintable texture matches the map that was requested.
        p->textureWidth = wears.width;
        p->textureHeight = wears.height;
    }
}
