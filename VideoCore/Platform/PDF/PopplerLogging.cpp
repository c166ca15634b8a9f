/*
 * Installs GLib log handlers that drop every message: a default handler, and one for each listed
 * domain that covers all levels plus the fatal and recursion flags.
 */
#include "VideoCore/Platform/PDF/PopplerLogging.h"

#include <glib.h>

#include <mutex>

namespace VideoCore {

namespace {

void discardGLibLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

void silencePopplerLogging() {
    static std::once_flag once;
    // call_once installs the handlers a single time, however many threads call.
    std::call_once(once, [] {
        constexpr auto allLevels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        g_log_set_default_handler(discardGLibLog, nullptr);
        for (const char* domain : {"Poppler", "GLib", "GLib-GObject", "GModule"})
            g_log_set_handler(domain, allLevels, discardGLibLog, nullptr);
    });
}

} // namespace VideoCore
