// Whether the device can reach a network at all, read from the OS network interfaces
// (any interface that is up and running, other than loopback, with an address).
// Tests and the executable can force the answer.
#pragma once

#include <optional>

namespace engine {

class Reachability {
public:
    static bool IsReachable();
    // nullopt: ask the OS again; true/false: answer that until cleared.
    static void SetOverride(std::optional<bool> value);
};

}  // namespace engine
