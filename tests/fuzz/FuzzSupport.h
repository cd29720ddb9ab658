// Shared checks for the fuzz targets: a refusal always says why, briefly.
#pragma once

#include <cstdlib>
#include <string>

namespace fuzz {

// A reader that refuses its input must say why, in a line short enough for a log: messages
// name the file and the place, never the offending text.
inline void CheckRefusal(const std::string& error) {
    if (error.empty() || error.size() > 600) std::abort();
}

}  // namespace fuzz
