#pragma once

#include <cstdio>
#include <string_view>

namespace VideoCore {

// Standard output carries results and protocol lines only. This moves the process's standard
// output to a private stream and points file descriptor 1 at standard error, so that anything a
// library prints lands on standard error instead of corrupting a result or an MCP line. Standard
// input is closed-on-exec, so no child process could ever read it. Call once, early.
void reserveStandardOutputForResults();

// The stream results go to: the reserved one, or stdout when nothing was reserved.
std::FILE* resultStream();

// Writes the text and flushes at once; nothing once the process is ending on a signal (see
// TerminationSignals.h).
void writeResult(std::string_view text);
void writeError(std::string_view text);

} // namespace VideoCore
