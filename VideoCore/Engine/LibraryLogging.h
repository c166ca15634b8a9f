#pragma once

namespace VideoCore {

// Silences the media libraries' own logging (FFmpeg, and GLib for vips and poppler). Neither
// program writes a log, and standard output is the MCP channel. Safe to call more than once.
void silenceLibraryLogging();

} // namespace VideoCore
