/*
 * Silences FFmpeg's logging once per process: the level is set to quiet and a callback that drops
 * every message replaces the default one.
 */
#include "VideoCore/Platform/FFmpeg/FFmpegLogging.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace VideoCore {

namespace {

void discardFFmpegLog(void*, int, const char*, va_list) {}

} // namespace

void silenceFFmpegLogging() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(discardFFmpegLog);
    });
}

} // namespace VideoCore
