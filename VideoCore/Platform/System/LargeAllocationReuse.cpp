#include "VideoCore/Platform/System/LargeAllocationReuse.h"

#include <malloc.h>
#include <mutex>

namespace VideoCore {

namespace {

// Blocks up to this size come from the heap within a scope: a 4200 x 4200 bitmap, the largest
// pictures real documents carry and the largest video samples fit.
constexpr int reuseMmapThreshold = 256 * 1024 * 1024;
constexpr int reuseTrimThreshold = 512 * 1024 * 1024;
// glibc's own starting values.
constexpr int defaultMmapThreshold = 128 * 1024;
constexpr int defaultTrimThreshold = 128 * 1024;

std::mutex scopesMutex;
int liveScopes = 0;

} // namespace

LargeAllocationReuse::LargeAllocationReuse() {
    std::lock_guard guard(scopesMutex);
    if (liveScopes++ == 0) {
        mallopt(M_MMAP_THRESHOLD, reuseMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, reuseTrimThreshold);
    }
}

LargeAllocationReuse::~LargeAllocationReuse() {
    std::lock_guard guard(scopesMutex);
    if (--liveScopes == 0) {
        mallopt(M_MMAP_THRESHOLD, defaultMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
        malloc_trim(0);
    }
}

void limitHeapArenas(int count) { mallopt(M_ARENA_MAX, count); }

void releaseFreeMemory() { malloc_trim(0); }

} // namespace VideoCore
