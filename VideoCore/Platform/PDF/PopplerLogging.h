#pragma once

namespace VideoCore {

// Quiets poppler and the GLib underneath it: neither program writes a log, and standard output
// is the MCP channel. Safe to call more than once, from any thread.
void silencePopplerLogging();

} // namespace VideoCore
