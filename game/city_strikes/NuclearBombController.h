// The nuclear bomb ("WeaponsUVX/NuclearBomb"): dropped 40 units above the tapped point, it
// falls and, on its first contact, breaks every building piece within its radius outright,
// throws loose pieces and cars up to 2.5 radii away and turns the city's sky orange. The sky
// stays orange until the city is changed or restarted from the gameplay screen.
#pragma once

#include "game/city_strikes/BombController.h"

namespace Urbivex {

class NuclearBombController : public BombController {
public:
    void OnEnable() override;
    void Explode(const engine::Vector3& at) override;
};

}  // namespace Urbivex
