// Dresses one part of a planet shell with its generated look before the shell's
// PaintableTexture wakes: the sphere mesh (poles on local z) for the MeshRenderer and the
// colour map the paintable texture starts from. List it before the PaintableTexture:
//
//   { "name": "Mars", "components": [
//     { "type": "PlanetSurfaceLook", "planet": 2, "radius": 1.9 },
//     { "type": "MeshRenderer", "material": "Materials/Planet/Shell" },
//     { "type": "PaintableTexture", "width": 1024, "height": 512 } ] }
//
// `part` 0 is the surface, 1 Earth's clouds (same sphere, a little higher), 2 Saturn's ring
// (the renderer keeps its ring mesh; only the texture comes from here).
#pragma once

#include "engine/core/Component.h"
#include "game/planet/PlanetLooks.h"

class PlanetSurfaceLook : public engine::Component {
public:
    int planet = 0;
    int part = 0;
    float radius = 1.9f;
    int segments = 128;
    int textureWidth = 1024;
    int textureHeight = 512;

    // The map this part wears (PlanetLookCache makes it, ahead or when the shell wakes).
    PlanetLooks::Look look() const;

    void Awake() override;
};
