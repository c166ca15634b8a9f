/*
 * Routes GLib log messages to handlers that print nothing: the default handler and the GLib,
 * GLib-GObject and GModule domains drop every message, while the VIPS domain drops its messages
 * but counts errors, criticals and warnings in an atomic that libvipsWarningCount reads.
 */
#include "VideoCore/Platform/Vips/VipsLogging.h"

#include <glib.h>

#include <atomic>
#include <mutex>

namespace VideoCore {

namespace {

void discardGLibLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

std::atomic<std::uint64_t> vipsWarnings{0};

void countVipsWarning(const gchar*, GLogLevelFlags level, const gchar*, gpointer) {
    // Debug, info and message levels pass uncounted.
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) ++vipsWarnings;
}

} // namespace

void silenceVipsLogging() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr auto allLevels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        g_log_set_default_handler(discardGLibLog, nullptr);
        g_log_set_handler("VIPS", allLevels, countVipsWarning, nullptr);
        for (const char* domain : {"GLib", "GLib-GObject", "GModule"})
            g_log_set_handler(domain, allLevels, discardGLibLog, nullptr);
    });
}

std::uint64_t libvipsWarningCount() noexcept { return vipsWarnings.load(); }

} // namespace VideoCore
