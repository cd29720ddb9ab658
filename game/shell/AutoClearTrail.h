// Clears the object's trail when the object is switched off, so a pooled rocket or spark
// that is spawned again elsewhere does not draw a streak from where it last flew. Put it
// next to a TrailRenderer on the template; it finds the trail itself.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class TrailRenderer;
}

class AutoClearTrail : public engine::Component {
public:
    AutoClearTrail() = default;
    // A copy finds its own object's trail, never the original's.
    AutoClearTrail(const AutoClearTrail& other) : engine::Component(other) {}

    engine::TrailRenderer* m_trail = nullptr;  // on this object, found when it is created

    void Awake() override;
    void OnDisable() override;
};
