/*
 * Tests the POSIX call helpers: retrying a call while it fails with EINTR, both on a scripted
 * callable and on a real read interrupted by signals, building a PlatformError from an errno,
 * writing a whole buffer, the FileDescriptor owner's close and move, and fileSize on various kinds
 * of path. The signal test installs its own SIGUSR1 handler and puts back the previous one before
 * it ends.
 */
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;

namespace fs = std::filesystem;

namespace {

// ---- Retrying an interrupted call ----

struct RetryCase {
    const char* name;
    int interruptions;  // EINTR answers before the last one
    int lastResult;     // what the last call answers
    int lastErrno;      // and the errno it leaves
    int expectedErrno;  // errno after the retries
};

// Only a result of -1 together with EINTR is retried: -2 with errno 0 ends the loop after two
// calls, and 0 counts as an answer after two interruptions.
const RetryCase retryCases[] = {
    {"SucceedsAtOnce", 0, 5, 0, 0},
    {"SucceedsAfterInterruptions", 3, 5, 0, 0},
    {"ZeroIsAnAnswer", 2, 0, 0, 0},
    {"OtherFailureIsNotRetried", 0, -1, EACCES, EACCES},
    {"OtherFailureAfterInterruptions", 2, -1, EIO, EIO},
    {"OtherNegativeResultIsNoFailure", 1, -2, 0, 0},
};

class RetryingOnInterrupt : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryingOnInterrupt, RetriesOnlyWhileInterrupted) {
    const RetryCase& row = GetParam();
    int calls = 0;
    // Clearing errno first means an expected 0 shows that the retries left nothing behind.
    errno = 0;
    // The first `interruptions` calls answer -1 with EINTR; the next gives the row's final result
    // and errno.
    const long result = retryingOnInterrupt([&]() -> long {
        if (calls++ < row.interruptions) {
            errno = EINTR;
            return -1;
        }
        errno = row.lastErrno;
        return row.lastResult;
    });
    EXPECT_EQ(result, row.lastResult);
    // interruptions + 1 calls means nothing is called again once the final answer has come.
    EXPECT_EQ(calls, row.interruptions + 1);
    EXPECT_EQ(errno, row.expectedErrno);
}

INSTANTIATE_TEST_SUITE_P(SystemCall, RetryingOnInterrupt, testing::ValuesIn(retryCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::atomic<int> signalsSeen{0};
// The handler only increments an atomic counter, and it has C linkage because sigaction receives
// it as a plain C function pointer.
extern "C" void countSignal(int) { signalsSeen.fetch_add(1); }

// A real blocking read, interrupted by signals whose handler does not restart it.
TEST(SystemCall, ABlockingReadSurvivesSignals) {
    // With sa_flags left at zero, SA_RESTART is not set, so an interrupted read returns EINTR, and
    // retryingOnInterrupt has to call it again.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);

    std::atomic<bool> reading{false};
    ssize_t got = 0;
    char byte = 0;
    std::thread reader([&] {
        reading = true;
        got = retryingOnInterrupt([&] { return ::read(ends[0], &byte, 1); });
    });
    while (!reading) std::this_thread::yield();
    for (int i = 0; i < 5; ++i) {
        ::pthread_kill(reader.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Only this byte lets the read return, so got == 1 shows that the read outlived every signal
    // sent before it.
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(ends[0]);
    ::close(ends[1]);

    EXPECT_EQ(got, 1);
    EXPECT_EQ(byte, 'x');
    EXPECT_GE(signalsSeen.load(), 1); // two sent close together may arrive as one
}

// ---- errno as a PlatformError ----

struct ErrnoCase {
    const char* name;
    std::string context; // empty: none
    int code;
    std::string text;
};

class ErrnoError : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoError, CarriesTheSystemsTextAndCode) {
    const ErrnoCase& row = GetParam();
    // An empty context selects the errnoError overload that takes only the code, which gives the
    // bare strerror text.
    const PlatformError error = row.context.empty() ? errnoError(row.code) : errnoError(row.context, row.code);
    EXPECT_EQ(std::string(error.what()), row.text);
    EXPECT_EQ(error.domain(), "POSIX");
    EXPECT_EQ(error.code(), row.code);
    EXPECT_EQ(error.underlying(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    SystemCall, ErrnoError,
    testing::Values(ErrnoCase{"Plain", "", ENOENT, std::strerror(ENOENT)},
                    ErrnoCase{"OtherCode", "", EEXIST, std::strerror(EEXIST)},
                    ErrnoCase{"WithWhatWasBeingDone", "Could not start the helper", EAGAIN,
                              std::string("Could not start the helper: ") + std::strerror(EAGAIN)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Writing everything; the descriptor owner ----

TEST(SystemCall, WriteAllWritesMoreThanOneCallTakes) {
    // More than a pipe holds, so the writes come back short while the reader drains it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // One MiB with the byte pattern i * 7, so a lost, doubled or reordered chunk makes the
    // received buffer differ.
    std::vector<char> sent(1 << 20);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
    std::vector<char> received;
    std::thread reader([&] {
        char block[4096];
        // The loop ends when read returns 0, which happens only after the write end is closed
        // after writeAll returns.
        for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;)
            received.insert(received.end(), block, block + got);
    });
    // writeAll returns 0 on success or the errno of the write that failed, as the EBADF case
    // further down shows.
    const int failed = writeAll(ends[1], sent.data(), sent.size());
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(received, sent);
}

TEST(SystemCall, WriteAllAndCloseReportTheirErrno) {
    TemporaryFolder folder;
    TamsioTest::writeFile(folder / "read-only", "x");
    FileDescriptor readOnly(::open((folder / "read-only").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly.isOpen());
    // A descriptor opened read-only makes write fail, and that errno is what comes back.
    EXPECT_EQ(writeAll(readOnly.get(), "abc", 3), EBADF);
    EXPECT_EQ(writeAll(readOnly.get(), "", 0), 0); // nothing to write, nothing tried
    EXPECT_EQ(readOnly.close(), 0);
    EXPECT_FALSE(readOnly.isOpen());
    EXPECT_EQ(readOnly.close(), 0); // once closed, nothing more to close

    // The number is closed at once, so the FileDescriptor below owns a stale descriptor, and its
    // close reports EBADF.
    const int unused = ::open((folder / "read-only").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(unused, 0);
    ::close(unused);
    FileDescriptor stale(unused);
    EXPECT_EQ(stale.close(), EBADF);
}

TEST(SystemCall, TheOwnerClosesItsDescriptorWhenItGoesOrMoves) {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        FileDescriptor first(fd);
        // A move leaves the source empty, so only second closes fd, when the block ends.
        FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.isOpen());
        EXPECT_EQ(second.get(), fd);
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    }
    // fcntl on a descriptor that has been closed fails with EBADF, which shows the owner closed
    // it.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

// ---- File sizes ----

struct SizeCase {
    const char* name;
    std::string path; // below the test's folder
    std::int64_t size;
};

class FileSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FileSize, IsTheSizeAttributeOrZero) {
    TemporaryFolder folder;
    TamsioTest::writeFile(folder / "five.bin", "12345");
    TamsioTest::writeFile(folder / "empty.bin", "");
    fs::create_symlink("five.bin", folder / "link-to-five");
    fs::create_symlink("missing.bin", folder / "link-to-nothing");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // An empty path stays empty instead of becoming the folder itself.
    const fs::path path = GetParam().path.empty() ? fs::path() : folder.path() / GetParam().path;
    EXPECT_EQ(VideoCore::fileSize(path), GetParam().size);
}

// A FIFO is sized without being opened: opening it for reading with no writer would block, and the
// test would hang.
INSTANTIATE_TEST_SUITE_P(SystemCall, FileSize,
                         testing::Values(SizeCase{"RegularFile", "five.bin", 5}, SizeCase{"EmptyFile", "empty.bin", 0},
                                         SizeCase{"LinkIsFollowed", "link-to-five", 5},
                                         SizeCase{"LinkToNothing", "link-to-nothing", 0},
                                         SizeCase{"Missing", "missing.bin", 0},
                                         SizeCase{"BelowAFile", "five.bin/below", 0},
                                         SizeCase{"FIFOIsNeverOpened", "fifo", 0}, SizeCase{"EmptyPath", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
