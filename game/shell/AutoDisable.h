// Deactivates its object timeDelay seconds after each enable (real seconds with
// ignoreTimescale, game seconds otherwise). The object stays its pool's without being
// given back.
#pragma once

#include "engine/core/Component.h"

class AutoDisable : public engine::Component {
public:
    float timeDelay = 0;
    bool ignoreTimescale = false;

    void OnEnable() override;
    void Update() override;

private:
    double deadline_ = 0;
    bool waiting_ = false;
};
