// The app's own work runs below the window: a job, and the threads its libraries start from it,
// yield a core to the GUI thread, which keeps its own priority.
#include "TamsioMac/App/BackgroundWork.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <thread>

namespace {

int nicenessOfThisThread() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }

TEST(BackgroundWork, RunsBelowTheWindowWithTheThreadsItStartsAndLeavesTheCallerAsItWas) {
    const int callerBefore = nicenessOfThisThread();
    ASSERT_LT(callerBefore, 19) << "the tests run at a niceness that leaves nothing to lower";
    QThreadPool pool;
    std::promise<std::pair<int, int>> seen;
    TamsioMac::startBehindTheWindow(pool, [&] {
        int started = 0;
        std::thread([&] { started = nicenessOfThisThread(); }).join();
        seen.set_value({nicenessOfThisThread(), started});
    });
    const auto [work, startedByWork] = seen.get_future().get();
    EXPECT_EQ(work, 19);
    EXPECT_EQ(startedByWork, 19);
    EXPECT_EQ(nicenessOfThisThread(), callerBefore);
    pool.waitForDone();
}

std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Returns once `pool` runs nothing (waitForDone would also end its threads).
void waitUntilIdle(const QThreadPool& pool) {
    for (int wait = 0; wait < 500 && pool.activeThreadCount() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Threads made ahead are all there at once, and later work, as much as the pool may run at a time,
// makes no new one, even after the time an idle pool thread is usually let go.
TEST(BackgroundWork, ThreadsStartedAheadServeLaterWorkWithoutNewOnes) {
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    pool.setExpiryTimeout(50);
    const std::size_t before = threadsOfThisProcess();
    TamsioMac::startThreadsAhead(pool);
    waitUntilIdle(pool);
    EXPECT_EQ(threadsOfThisProcess(), before + 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(threadsOfThisProcess(), before + 3) << "kept past the pool's expiry";

    std::latch allRunning(3);
    for (int piece = 0; piece < 3; ++piece) pool.start([&] { allRunning.arrive_and_wait(); });
    waitUntilIdle(pool);
    EXPECT_EQ(threadsOfThisProcess(), before + 3);
    pool.waitForDone();
}

} // namespace
