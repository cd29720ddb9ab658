// Copies a range into a vector that is refilled again and again with slightly different
// sizes (a carved chunk's mesh grows by a few triangles a carve): when it must grow, it
// grows a quarter beyond what is asked, so the next few refills find room instead of each
// allocating and copying anew.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace engine {

template <class T, class It>
void AssignWithRoom(std::vector<T>& to, It first, It last) {
    const size_t n = static_cast<size_t>(std::distance(first, last));
    if (to.capacity() < n) {
        to.clear();  // nothing of the old contents needs moving
        to.reserve(n + n / 4);
    }
    to.assign(first, last);
}

}  // namespace engine
