/*
 * Silences logging process-wide: FFmpeg's level is set to quiet with a discarding callback, and
 * GLib's default handler plus each listed domain's handler discard every level, fatal and
 * recursive flags included.
 */
#include "VideoCore/Platform/LibraryLogging.h"

#include "VideoCore/Platform/FFmpegRAII.h"

#include <glib.h>
#include <mutex>

namespace VideoCore {

namespace {

void discardFFmpegLog(void*, int, const char*, va_list) {}

void discardGLibLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

void silenceLibraryLogging() {
    static std::once_flag once;
    // call_once makes repeated or concurrent calls harmless.
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(discardFFmpegLog);
        g_log_set_default_handler(discardGLibLog, nullptr);
        for (const char* domain : {"VIPS", "Poppler", "GLib", "GLib-GObject", "GModule"}) {
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL |
                                                                  G_LOG_FLAG_RECURSION),
                              discardGLibLog, nullptr);
        }
    });
}

} // namespace VideoCore
