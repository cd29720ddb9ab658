/*
 * Uses the null pointer itself as the "not loaded yet" mark, so no separate flag has to be kept in
 * step.
 */
#include "game/shell/PrefabInfo.h"

const engine::Template* PrefabInfo::ObjectPrefab() {
    if (!_prefab) _prefab = engine::Template::Load(resoucePath);
    return _prefab;
}
