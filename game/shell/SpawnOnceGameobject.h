// Creates one instance of each template in prefabs, in order, the first time any
// SpawnOnceGameobject starts in a run; later starts create nothing.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

class SpawnOnceGameobject : public engine::Component {
public:
    std::vector<engine::TemplateRef> prefabs;
    static inline bool isSpawned = false;

    void Start() override;
};
