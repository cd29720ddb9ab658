// A launcher for the nuclear-blast visual: each press of the primary pointer button makes
// a new plain instance of Prefab at the launcher's position and rotation. Nothing in the
// game places one; it serves a scene built to show the blast.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace Orbivex {

class NukeBomb : public engine::Component {
public:
    engine::TemplateRef Prefab;

    void Update() override;
};

}  // namespace Orbivex
