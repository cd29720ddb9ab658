/*
 * Shrinks a byte range to the whole 2 MiB pages inside it and advises the kernel on those; 6 MiB
 * starting at address 3 MiB yields 4 to 8 MiB.
 */
#include "engine/core/HugePages.h"

#include <sys/mman.h>

namespace engine {

bool AdviseHugePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end <= begin) return false;
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
#else
    (void)p, (void)bytes;
    return false;
#endif
}

}  // namespace engine
