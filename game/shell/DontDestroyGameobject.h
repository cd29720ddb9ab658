// Keeps its object (its whole root, in fact) across scene loads.
#pragma once

#include "engine/core/Component.h"

class DontDestroyGameobject : public engine::Component {
public:
    void Awake() override;
};
