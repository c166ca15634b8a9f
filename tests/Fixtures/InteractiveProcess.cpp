/*
 * Runs a child through spawnBounded with its standard input and output on pipes, and keeps the
 * parent's ends. write feeds the input pipe. readLine cuts the output stream into lines within a
 * deadline. finish closes the input and reaps the child, and the destructor kills a child that is
 * still running before reaping it.
 */
#include "Fixtures/InteractiveProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace TamsioTest {

InteractiveProcess::InteractiveProcess(const std::vector<std::string>& argv, const ProcessBounds& bounds) {
    int in[2], out[2];
    // Close-on-exec keeps these descriptors from staying open in the child past exec.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int pid = -1;
    try {
        pid = spawnBounded(argv, bounds, in[0], out[1], -1);
    } catch (...) {
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        throw;
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    pid_ = pid;
    // Writing to a child that has exited then fails with EPIPE, and write() throws, instead of the
    // signal ending the whole test run.
    signal(SIGPIPE, SIG_IGN);
}

InteractiveProcess::~InteractiveProcess() {
    // A child still running is killed first, because finish() waits for it and would hang on one
    // that never ends.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
    if (output_ >= 0) ::close(output_);
}

void InteractiveProcess::write(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(input_, text.data() + written, text.size() - written);
        // An interrupted write is retried; a short write continues from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("write to child failed");
        written += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> InteractiveProcess::readLine(std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so several partial reads share one timeout: a chunk after 3 s of
    // a 10 s timeout leaves 7 s for the rest.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto newline = buffered_.find('\n'); newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{output_, POLLIN, 0};
        int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[65536];
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        // End of file or a read error gives nothing, and any unterminated text stays in buffered_.
        if (n <= 0) return std::nullopt;
        buffered_.append(buffer, static_cast<std::size_t>(n));
    }
}

int InteractiveProcess::finish() {
    // Closing the input pipe gives the child end of file, which lets a child that reads until end
    // of input exit before waitpid.
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // A child ended by a signal, as after the destructor's SIGKILL, has no exit status and gives
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace TamsioTest
