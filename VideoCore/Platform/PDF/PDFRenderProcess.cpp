#include "VideoCore/Platform/PDF/PDFRenderProcess.h"

#include "VideoCore/Platform/PDF/PDFDocument.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <cairo.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VideoCore {

namespace {

struct PageRequest {
    int index;
    int width;
    int height;
};

// Whole messages over a stream socket: a socket, not a pipe, so that writing to a child that has
// died fails with an error instead of raising SIGPIPE.
bool sendAll(int socket, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = retryingOnInterrupt([&] { return ::send(socket, bytes, size, MSG_NOSIGNAL); });
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receiveAll(int socket, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = retryingOnInterrupt([&] { return ::recv(socket, bytes, size, 0); });
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t bitmapBytes(int width, int height) {
    return static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) *
           static_cast<std::size_t>(height);
}

// The child: draws each page asked for until the socket closes, then leaves without running this
// process's exit handlers (ours to run, not a copy's).
[[noreturn]] void serveRequests(const PDFDocument& document, unsigned char* pixels, std::size_t pixelBytes,
                                int socket, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    // The parent's signal handlers (which remove its temporary files) are not the child's to run.
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);

    PageRequest request{};
    while (receiveAll(socket, &request, sizeof request)) {
        char drawn = 0;
        try {
            auto page = document.page(request.index);
            if (page && request.width > 0 && request.height > 0 &&
                bitmapBytes(request.width, request.height) <= pixelBytes) {
                PDFBitmap bitmap(pixels, request.width, request.height);
                drawn = page->render(bitmap) ? 1 : 0;
            }
        } catch (...) {
            drawn = 0;
        }
        if (!sendAll(socket, &drawn, 1)) break;
    }
    ::_exit(0);
}

std::shared_timed_mutex& drawingInProcess() {
    static std::shared_timed_mutex drawings;
    return drawings;
}

} // namespace

InProcessPDFDrawing::InProcessPDFDrawing() : held_(drawingInProcess()) {}

PDFRenderProcess::PDFRenderProcess(const PDFDocument& document, int maxSide)
    : pixelBytes_(bitmapBytes(maxSide, maxSide)) {
    // Shared with the child, which draws into it; pages are only backed once touched.
    void* memory = ::mmap(nullptr, pixelBytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) throw errnoError("Could not map memory for drawing PDF pages", errno);
    pixels_ = static_cast<unsigned char*>(memory);

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        PlatformError error = errnoError("Could not connect to the PDF drawing process", errno);
        ::munmap(pixels_, pixelBytes_);
        throw error;
    }
    pid_t parent = ::getpid();
    std::unique_lock quiet(drawingInProcess(), std::defer_lock);
    [[maybe_unused]] const bool drawingsDone = quiet.try_lock_for(InProcessPDFDrawing::forkWaitLimit);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(sockets[0]);
        serveRequests(document, pixels_, pixelBytes_, sockets[1], parent);
    }
    if (quiet.owns_lock()) quiet.unlock();
    ::close(sockets[1]);
    if (pid < 0) {
        PlatformError error = errnoError("Could not start the PDF drawing process", errno);
        ::close(sockets[0]);
        ::munmap(pixels_, pixelBytes_);
        throw error;
    }
    pid_ = pid;
    channel_ = sockets[0];
}

PDFRenderProcess::~PDFRenderProcess() {
    bitmap_.reset();
    stop();
    ::munmap(pixels_, pixelBytes_);
}

void PDFRenderProcess::stop() noexcept {
    if (pid_ > 0) {
        // Killed rather than asked: it may be in the middle of a page that never ends.
        ::kill(pid_, SIGKILL);
        retryingOnInterrupt([&] { return ::waitpid(pid_, nullptr, 0); });
        pid_ = -1;
    }
    if (channel_ >= 0) ::close(channel_);
    channel_ = -1;
}

PDFRenderProcess::Outcome PDFRenderProcess::render(int index, int width, int height,
                                                   std::chrono::milliseconds timeLimit) {
    bitmap_.reset();
    if (pid_ <= 0 || width <= 0 || height <= 0 || bitmapBytes(width, height) > pixelBytes_) return Outcome::failed;
    PageRequest request{index, width, height};
    if (!sendAll(channel_, &request, sizeof request)) {
        stop();
        return Outcome::failed;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            stop();
            return Outcome::outOfTime;
        }
        pollfd reply{channel_, POLLIN, 0};
        int ready = ::poll(&reply, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
        // Not retried as it stands: an interrupted wait goes round again with the time that is left.
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        char drawn = 0;
        // Nothing to read means the child died: it crashed on the page.
        if (ready < 0 || !receiveAll(channel_, &drawn, 1)) {
            stop();
            return Outcome::failed;
        }
        if (!drawn) return Outcome::failed;
        bitmap_.emplace(pixels_, width, height);
        return Outcome::drawn;
    }
}

} // namespace VideoCore
