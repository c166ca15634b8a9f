/*
 * Silences each media library's own logging by calling the FFmpeg, vips and poppler silencers in
 * turn.
 */
#include "VideoCore/Engine/LibraryLogging.h"

#include "VideoCore/Platform/FFmpeg/FFmpegLogging.h"
#include "VideoCore/Platform/PDF/PopplerLogging.h"
#include "VideoCore/Platform/Vips/VipsLogging.h"

namespace VideoCore {

void silenceLibraryLogging() {
    silenceFFmpegLogging();
    silenceVipsLogging();
    silencePopplerLogging();
}

} // namespace VideoCore
