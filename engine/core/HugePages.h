// Large buffers that are walked a few scattered rows at a time (a painted texture's pixels,
// its painted map, a position map) pay a page walk for nearly every row with 4 KiB pages.
// `ReserveHugePages` makes room for n elements in an empty vector and asks the kernel to
// back the room with 2 MiB pages when they are first touched; it only advises, so a system
// that has them switched off just gets ordinary pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Asks for huge pages over the whole 2 MiB pages inside [p, p + bytes). Returns whether the
// kernel took the advice (false for ranges too small to hold one, and where unsupported).
bool AdviseHugePages(void* p, size_t bytes);

template <class T>
void ReserveHugePages(std::vector<T>& v, size_t n) {
    if (v.capacity() >= n) return;
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace engine
