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
// As far as glibc raises the mapping threshold by itself, on 64-bit systems.
constexpr int largestDynamicMmapThreshold = 32 * 1024 * 1024;

std::mutex scopesMutex;
int liveScopes = 0;
// What the thresholds return to when the last scope ends.
int usualMmapThreshold = defaultMmapThreshold;
int usualTrimThreshold = defaultTrimThreshold;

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
        mallopt(M_MMAP_THRESHOLD, usualMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, usualTrimThreshold);
        malloc_trim(0);
    }
}

void keepHeapArenasTrimmed() {
    std::lock_guard guard(scopesMutex);
    usualMmapThreshold = largestDynamicMmapThreshold;
    usualTrimThreshold = defaultTrimThreshold;
    if (liveScopes > 0) return;
    // Either call also stops glibc from moving both thresholds.
    mallopt(M_MMAP_THRESHOLD, usualMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, usualTrimThreshold);
}

void releaseFreeMemory() { malloc_trim(0); }

} // namespace VideoCore
