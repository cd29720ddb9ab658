// One entry of the template registry: a resource path and the template loaded from it the
// first time ObjectPrefab is asked for. A path with no template yields null and is tried
// again on the next request.
#pragma once

#include <string>

#include "engine/core/Template.h"

class PrefabInfo {
public:
    PrefabInfo() = default;
    explicit PrefabInfo(std::string path) : resoucePath(std::move(path)) {}

    const engine::Template* ObjectPrefab();

    const engine::Template* _prefab = nullptr;
    std::string resoucePath;
};
