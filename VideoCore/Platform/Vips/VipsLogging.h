#pragma once

#include <cstdint>

namespace VideoCore {

// Quiets libvips and the GLib underneath it: neither program writes a log, and standard output is
// the MCP channel. Safe to call more than once, from any thread.
void silenceVipsLogging();

// How many warnings libvips has raised in this process so far, on any thread, once logging is
// silenced. A caller compares the count before and after a libvips call to learn whether libvips
// may have warned during it.
std::uint64_t libvipsWarningCount() noexcept;

} // namespace VideoCore
