/*
 * Collects a snapshot of the running game as JSON. WriteGameReport fills in screens, preferences
 * and audio itself and takes the pool part from PoolReport. PoolReport first walks the object tree
 * to count instances in use, then joins those counts with each pool's own list. Nothing is cached,
 * so each call costs a full walk of the world.
 */
#include "game/shell/GameReport.h"

#include <map>
#include <string>
#include <variant>

#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PoolMember.h"
#include "game/shell/SimplePool.h"
#include "game/ui/PopupMgr.h"

namespace {

struct PoolCounts {
    int active = 0;
};

// Pools know only their inactive instances; the handed-out ones are found by their members.
void CountActive(const engine::GameObject& obj, std::map<const Pool*, PoolCounts>& counts) {
    // The weak pointer is locked first, so instances whose pool is gone are skipped. activeSelf
    // looks at the object's own flag, so an instance below an inactive parent still counts.
    if (const PoolMember* member = PoolMember::Of(&obj)) {
        if (auto pool = member->myPool.lock(); pool && obj.activeSelf() && !member->isInPool) ++counts[pool.get()].active;
    }
    for (const engine::Transform* child : obj.transform().children()) CountActive(*child->gameObject(), counts);
}

// Templates made in code have no path and go by their root object's name.
std::string PoolKey(const Pool& pool) {
    if (!pool.prefab) return "(none)";
    return pool.prefab->path().empty() ? pool.prefab->root().name : pool.prefab->path();
}

}  // namespace

void WriteGameReport(engine::World& world, nlohmann::json& report) {
    nlohmann::json screens = nlohmann::json::array();
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->popupMgr)
        for (const std::string& name : gm->popupMgr->ShownScreenNames()) screens.push_back(name);
    // Written even without a GameMgr, as an empty array; the audio key, by contrast, is left out
    // when there is no mixer.
    report["screens"] = std::move(screens);

    nlohmann::json prefs = nlohmann::json::object();
    // A named pair, not a structured binding: clang 14 cannot capture a binding in a lambda.
    for (const auto& entry : engine::PlayerPrefs::Entries())
        std::visit([&prefs, &entry](const auto& v) { prefs[entry.first] = v; }, entry.second);
    report["prefs"] = std::move(prefs);
    report["pools"] = PoolReport(world);

    // The levels the player hears, as the mixer has them now.
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->audioMgr && gm->audioMgr->mainMixed) {
        nlohmann::json audio = nlohmann::json::object();
        // A parameter the mixer cannot supply is omitted, not reported as 0.
        for (const std::string& parameter : {gm->audioMgr->IDMixer_music, gm->audioMgr->IDMixer_sound})
            if (float dB = 0; gm->audioMgr->mainMixed->GetFloat(parameter, dB)) audio[parameter] = dB;
        report["audio"] = std::move(audio);
    }
}

nlohmann::json PoolReport(engine::World& world) {
    std::map<const Pool*, PoolCounts> counts;
    for (const engine::GameObject* root : world.rootObjects()) CountActive(*root, counts);
    nlohmann::json pools = nlohmann::json::object();
    if (SimplePool::pools) {
        for (const auto& [prefab, pool] : *SimplePool::pools) {
            int inactive = 0;
            // The list can hold handles to destroyed objects; those test false and add nothing.
            for (const auto& ref : pool->inactive) inactive += ref ? 1 : 0;
            // Two code-made templates may share a name: their counts add up.
            nlohmann::json& entry = pools[PoolKey(*pool)];
            if (!entry.is_object()) entry = {{"created", 0}, {"active", 0}, {"inactive", 0}};
            // nextId is one ahead of the number made, so 8 means 7 created. Active and inactive
            // need not add up to that: destroyed instances, and handed-out ones that are switched
            // off, appear in neither.
            entry["created"] = entry["created"].get<int>() + (pool->nextId - 1);
            // A pool without active instances has no entry yet; operator[] adds one with zero.
            entry["active"] = entry["active"].get<int>() + counts[pool.get()].active;
            entry["inactive"] = entry["inactive"].get<int>() + inactive;
        }
    }
    return pools;
}
