#pragma once

namespace VideoCore {

// Quiets FFmpeg's own logging: neither program writes a log, and standard output is the MCP
// channel. Safe to call more than once, from any thread.
void silenceFFmpegLogging();

} // namespace VideoCore
