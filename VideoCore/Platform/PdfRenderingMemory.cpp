#include "VideoCore/Platform/PdfRenderingMemory.h"

#include <malloc.h>
#include <mutex>

namespace VideoCore {

namespace {

// Blocks up to this size come from the heap while drawing: a 4200 x 4200 bitmap and the largest
// pictures real documents carry fit.
constexpr int renderingMmapThreshold = 256 * 1024 * 1024;
constexpr int renderingTrimThreshold = 512 * 1024 * 1024;
// glibc's own starting values.
constexpr int defaultMmapThreshold = 128 * 1024;
constexpr int defaultTrimThreshold = 128 * 1024;

std::mutex scopesMutex;
int liveScopes = 0;

} // namespace

PdfRenderingMemory::PdfRenderingMemory() {
    std::lock_guard guard(scopesMutex);
    if (liveScopes++ == 0) {
        mallopt(M_MMAP_THRESHOLD, renderingMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, renderingTrimThreshold);
    }
}

PdfRenderingMemory::~PdfRenderingMemory() {
    std::lock_guard guard(scopesMutex);
    if (--liveScopes == 0) {
        mallopt(M_MMAP_THRESHOLD, defaultMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
        malloc_trim(0);
    }
}

} // namespace VideoCore
