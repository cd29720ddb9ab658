#include "game/planet/PlanetSurfaceLook.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/MeshRenderer.h"
#include "game/planet/PlanetLooks.h"

void PlanetSurfaceLook::Awake() {
    const int w = std::clamp(textureWidth, 16, 4096), h = std::clamp(textureHeight, 8, 4096);
    std::shared_ptr<engine::Texture> tex;
    switch (part) {
        case 1: tex = PlanetLooks::CloudTexture(w, h); break;
        case 2: tex = PlanetLooks::RingTexture(w, h); break;
        default: tex = PlanetLooks::SurfaceTexture(static_cast<PlanetType>(std::clamp(planet, 0, 8)), w, h); break;
    }
    if (auto* r = GetComponent<engine::MeshRenderer>(); r && part != 2)
        r->mesh = engine::MeshRef(PlanetLooks::ShellMesh(radius, segments));
    if (auto* p = GetComponent<engine::PaintableTexture>()) {
        p->source = engine::TextureRef(tex);
        p->textureWidth = w;
        p->textureHeight = h;
    }
}
