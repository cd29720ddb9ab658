/*
 * Both functions tune glibc's malloc; built against any other C library, they do nothing.
 */
#include "app/MemoryPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ruinbox {

void MemoryPolicy::Apply() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kMaxArenas);
#endif
}

void MemoryPolicy::Trim() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace ruinbox
