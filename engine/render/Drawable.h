// Base of every component the renderer draws (mesh renderers, particles, lines, trails,
// bolts). While enabled it is listed with the world's Renderer; when the renderer draws a
// camera it asks each drawable for its draw items. Simulation belongs in Update, never in
// Collect, so a headless world (nothing collected) behaves exactly like a drawn one.
// Subclasses that override OnEnable/OnDisable call the base first.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Material;

// What a camera sees from: drawables facing the camera (billboards) build from this.
struct ViewInfo {
    Vector3 position{0.0f};
    Vector3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};  // right is the screen's right
    Matrix4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Matrix4 model{1.0f};
    Vector3 sortPosition{0.0f};  // world point used to order blended items back to front
    int sortingOrder = 0;
};

class Drawable : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    virtual void Collect(const ViewInfo& view, std::vector<DrawItem>& out) = 0;
    int sortingOrder = 0;  // blended items: higher draws later

private:
    friend class Renderer;
    // Where the renderer lists this drawable (-1: not listed), so listing and unlisting take
    // no search. A copy is not listed.
    struct Slot {
        int index = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    Slot slot_;
};

}  // namespace engine
