#pragma once

namespace VideoCore {

// From the call on, SIGINT, SIGTERM, SIGHUP and SIGXFSZ end the process cleanly: every live
// temporary file (see TemporaryFiles.h) is removed, one line naming the signal goes to standard
// error, and the process exits with status 128 + the signal's number. The handlers only note the
// signal and wake a thread of ours, which does the rest outside signal context. Idempotent.
void removeTemporaryFilesOnTerminationSignals();

// Once such a signal has arrived the process is ending: nothing more should be reported (a write
// failing on SIGXFSZ would otherwise be reported as an error of its own). This waits for the end,
// never returning, after a signal; otherwise it returns at once.
void awaitTerminationIfSignalled() noexcept;

} // namespace VideoCore
