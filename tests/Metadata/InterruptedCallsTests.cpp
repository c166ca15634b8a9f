/*
 * These tests check that opening a media asset from a FIFO survives EINTR. A reader thread blocks
 * in open() and then in reads, while the main thread keeps sending it SIGUSR1 through a handler
 * installed without SA_RESTART. The open must still succeed and find exactly one track. Opening a
 * FIFO for reading waits for a writer, which puts the blocking point under the test's control.
 */
#include "Support/TemporaryFolder.h"
#include "Support/VideoFixtures.h"

#include "VideoCore/Platform/MediaAsset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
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
    // sa_flags of 0 leaves out SA_RESTART. The previous action is saved so the destructor can put
    // it back.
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
    const std::string bytes = TamsioTest::readFile(TamsioTest::makeVideo(folder / "movie.mp4", fixture));
    const auto fifo = folder / "arriving.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    InterruptingSignal signal;
    std::atomic<bool> finished = false, released = false;
    std::size_t trackCount = 0;
    std::string failure;
    // The opener stays alive until released, so signalling it never reaches a finished thread.
    std::thread opener([&] {
        try {
            trackCount = MediaAsset(fifo).tracks().size();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        finished = true;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto interrupt = [&] { pthread_kill(opener.native_handle(), SIGUSR1); };

    // The opener blocks in open() until a writer comes; every signal interrupts that call.
    int writer = -1;
    // A nonblocking write-only open of a FIFO fails until a reader has it open, so the writer is
    // only tried from round 20 on. By then many signals have hit the opener's wait in open().
    for (int attempt = 0; attempt < 40 && writer < 0 && !finished; ++attempt) {
        interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (attempt >= 20) writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    }
    if (writer >= 0) {
        // Writes are switched back to blocking so the whole file goes through. SIGPIPE is ignored
        // so that a reader closing early makes write fail instead of ending the process.
        fcntl(writer, F_SETFL, 0);
        std::signal(SIGPIPE, SIG_IGN);
        for (std::size_t written = 0; written < bytes.size();) {
            ssize_t n = write(writer, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno != EINTR) break;
            if (n > 0) written += static_cast<std::size_t>(n);
            // Every pass through the write loop sends another signal, so the opener's reads are
            // interrupted too, not just its open().
            if (!finished) interrupt();
        }
        close(writer);
    }
    released = true;
    opener.join();
    std::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(trackCount, 1u);
}

} // namespace
