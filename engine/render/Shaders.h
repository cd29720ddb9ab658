// GLSL sources of the built-in shaders (GL 3.3 core), by name. Internal to the renderer.
#pragma once

namespace engine::shaders {

struct Source {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// "Standard", "Unlit", "Particle", "Sky"; null for another name.
const Source* Find(const char* name);

extern const Source kComposite, kBright, kDownsample, kUpsample, kOverlay;

}  // namespace engine::shaders
