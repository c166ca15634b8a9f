#include "VideoCore/Platform/Vips/VipsRuntime.h"

#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/Vips/VipsLogging.h"
#include "VideoCore/Platform/Vips/VipsRAII.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace VideoCore {

namespace {

// The loaders the engine opens files with. Everything else libvips can read (PDF, SVG, raw, FITS,
// matrix, ...) stays blocked, so a file of another kind renamed to an image extension is refused
// instead of being rendered. ImageMagick serves only BMP; the source checks the "BM" signature
// before it lets that loader near a file.
constexpr const char* allowedLoaders[] = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadHeif",
    "VipsForeignLoadTiff", "VipsForeignLoadWebp", "VipsForeignLoadMagick",
};

// Threads per operation asked for before libvips started (0: libvips's own choice); applied when
// it starts, on whichever thread first needs it.
std::atomic<int> askedThreadsPerOperation = 0;
std::atomic<bool> started = false;

} // namespace

PlatformError vips::takeError(const char* fallback) {
    std::string text = vips_error_buffer();
    clearError();
    // Every message ends in a newline, which the description does not need.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return PlatformError(text.empty() ? fallback : text, "vips", 0);
}

void ensureVipsStarted() {
    static std::once_flag once;
    std::call_once(once, [] {
        silenceVipsLogging();
        if (VIPS_INIT("tamsio") != 0) throw vips::takeError("libvips did not start");
        // A cached operation would hand back the pixels of a file that has since been rewritten.
        vips_cache_set_max(0);
        vips_operation_block_set("VipsForeignLoad", TRUE);
        for (const char* loader : allowedLoaders) vips_operation_block_set(loader, FALSE);
        started = true;
        if (const int threads = askedThreadsPerOperation) vips_concurrency_set(threads);
    });
}

void setVipsThreadsPerOperation(int threads) {
    askedThreadsPerOperation = std::max(threads, 1);
    if (started) vips_concurrency_set(askedThreadsPerOperation);
}

} // namespace VideoCore
