/*
 * Splits results from everything else. The reserve step copies descriptor 1 into a private stream
 * and points 1 at standard error. Both writers flush each text at once, and both go silent once a
 * termination signal has arrived.
 */
#include "VideoCore/Platform/System/StandardStreams.h"

#include "VideoCore/Platform/System/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

namespace VideoCore {

namespace {
std::FILE* reserved = nullptr;
} // namespace

void reserveStandardOutputForResults() {
    if (reserved) return;
    int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return;
    std::FILE* stream = fdopen(fd, "w");
    if (!stream) {
        close(fd);
        return;
    }
    // Flushed before the dup2, so output already buffered for stdout still reaches the real
    // standard output and not standard error.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    int inputFlags = fcntl(STDIN_FILENO, F_GETFD);
    if (inputFlags >= 0) fcntl(STDIN_FILENO, F_SETFD, inputFlags | FD_CLOEXEC);
    reserved = stream;
}

std::FILE* resultStream() { return reserved ? reserved : stdout; }

void writeResult(std::string_view text) {
    awaitTerminationIfSignalled();
    std::FILE* stream = resultStream();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void writeError(std::string_view text) {
    awaitTerminationIfSignalled();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace VideoCore
