/*
 * Turns termination signals into a clean exit. The handler records the first signal number and
 * writes a byte to a pipe. A detached thread blocked on that pipe then removes temporary files,
 * prints one line and exits with 128 plus the number (143 for SIGTERM's 15). Installation runs
 * once, and awaitTerminationIfSignalled lets writers stop once a signal is recorded.
 */
#include "VideoCore/Platform/System/TerminationSignals.h"

#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace VideoCore {

namespace {

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

int wakeDescriptors[2] = {-1, -1};
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

// Async-signal-safe: an atomic store and a write(2), nothing else.
extern "C" void noteSignal(int number) {
    const int saved = errno;
    int none = 0;
    // The compare-exchange keeps only the first signal; a later one still wakes the pipe but does
    // not change the reported number.
    receivedSignal.compare_exchange_strong(none, number);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t ignored = ::write(wakeDescriptors[1], &byte, 1);
    errno = saved;
}

const char* signalName(int number) {
    switch (number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGXFSZ: return "SIGXFSZ (file size limit exceeded)";
    default: return "a signal";
    }
}

[[noreturn]] void endOnSignal() {
    unsigned char byte = 0;
    // Tries again until one byte is read, so a read interrupted by a handled signal simply
    // repeats.
    while (::read(wakeDescriptors[0], &byte, 1) != 1) {
    }
    const int number = receivedSignal.load();
    removeTemporaryFilesForExit();
    const std::string line = std::string("Stopped by ") + signalName(number) + "; temporary files removed.\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(128 + number);
}

} // namespace

void removeTemporaryFilesOnTerminationSignals() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // The pipe and its reading thread are set up before any handler is installed, so the first
        // signal always has a reader to wake.
        if (::pipe2(wakeDescriptors, O_CLOEXEC) != 0) throw errnoError(errno);
        std::thread(endOnSignal).detach();
        struct sigaction action {};
        action.sa_handler = noteSignal;
        action.sa_flags = SA_RESTART;
        sigfillset(&action.sa_mask);
        for (int number : handledSignals) ::sigaction(number, &action, nullptr);
    });
}

void awaitTerminationIfSignalled() noexcept {
    if (receivedSignal.load() == 0) return;
    for (;;) ::pause();
}

} // namespace VideoCore
