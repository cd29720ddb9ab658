// Gives its object back to the pool timeDelay seconds after each enable (real seconds with
// ignoreTimescale, game seconds otherwise). Any probalityNoDespawn above 0 keeps the object;
// no random draw is made. Set the fields on the template.
#pragma once

#include "engine/core/Component.h"

class AutoDeSpawn : public engine::Component {
public:
    float timeDelay = 0;
    bool ignoreTimescale = false;
    float probalityNoDespawn = -1;

    void OnEnable() override;
    void Update() override;

private:
    // A deadline checked each frame rather than a routine: a routine frame is a heap
    // allocation on every spawn of every pooled effect.
    double deadline_ = 0;
    bool waiting_ = false;
};
