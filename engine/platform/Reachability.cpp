/*
 * Returns the forced answer if one is set, otherwise walks the OS interface list afresh on each
 * call and stops at the first match.
 */
#include "engine/platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace engine {
namespace {
std::optional<bool>& Override() {
    static std::optional<bool> value;
    return value;
}
}  // namespace

void Reachability::SetOverride(std::optional<bool> value) { Override() = value; }

bool Reachability::IsReachable() {
    if (Override()) return *Override();
    ifaddrs* list = nullptr;
    // A failed query counts as unreachable.
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (ifaddrs* a = list; a && !reachable; a = a->ifa_next) {
        // getifaddrs may report an interface with a null address.
        if (!a->ifa_addr) continue;
        const unsigned flags = a->ifa_flags;
        reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

}  // namespace engine
