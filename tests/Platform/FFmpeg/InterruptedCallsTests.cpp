#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;

namespace {

void ignoreSignal(int) {}

// Installs a handler without SA_RESTART, so blocking calls of the thread it hits fail with EINTR.
class InterruptingSignal {
public:
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous_);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

TEST(InterruptedCalls, AreRetriedInsteadOfFailingTheOpen) {
    TemporaryFolder folder;
    TamsioTest::VideoFixture fixture;
    fixture.fastStart = true;
    const auto movie = TamsioTest::makeVideo(folder / "movie.mp4", fixture);

    InterruptingSignal signal;
    constexpr int opens = 50;
    std::atomic<bool> finished = false, released = false;
    std::size_t opened = 0;
    std::string failure;
    // The opener stays alive until released, so signalling it never reaches a finished thread.
    std::thread opener([&] {
        try {
            for (int i = 0; i < opens; ++i)
                if (MediaAsset(movie).tracks().size() == 1) ++opened;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        finished = true;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Every signal interrupts whatever call the opener is in.
    while (!finished) {
        pthread_kill(opener.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    released = true;
    opener.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(opened, std::size_t(opens));
}

// A pipe is no source (it would block the open, then give a stream that cannot seek): it is
// refused at once, never waited on, interrupted or not.
TEST(InterruptedCalls, APipeIsRefusedWithoutWaitingForAWriter) {
    TemporaryFolder folder;
    const auto fifo = folder / "arriving.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    InterruptingSignal signal;
    std::string failure;
    std::thread opener([&] {
        try {
            MediaAsset asset(fifo);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    });
    pthread_kill(opener.native_handle(), SIGUSR1);
    opener.join();
    EXPECT_EQ(failure, fifo.string() + ": Is a named pipe (FIFO), not a regular file");
}

} // namespace
