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
#include <mutex>
#include <set>
#include <string>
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

// The threads of this process now, by their kernel ids.
std::set<pid_t> threadsOfThisProcess() {
    std::set<pid_t> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(static_cast<pid_t>(std::stoi(task.path().filename().string())));
    return threads;
}

// Returns once `pool` runs nothing (waitForDone would also end its threads).
void waitUntilIdle(const QThreadPool& pool) {
    for (int wait = 0; wait < 500 && pool.activeThreadCount() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Threads made ahead are kept past the time an idle pool thread is usually let go, and work as much
// as the pool may run at a time then runs on them: no thread of it is new. They keep the priority
// they were made with: the lowest for the app's own pools, the caller's for the painter's.
TEST(BackgroundWork, ThreadsStartedAheadServeLaterWorkWithoutNewOnesAtThePriorityAsked) {
    using TamsioMac::ThreadPriority;
    const int caller = nicenessOfThisThread();
    ASSERT_LT(caller, 19) << "the tests run at a niceness that leaves nothing to lower";
    const struct {
        ThreadPriority priority;
        int niceness;
    } rows[] = {{ThreadPriority::behindTheWindow, 19}, {ThreadPriority::window, caller}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.niceness);
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        pool.setExpiryTimeout(50);
        TamsioMac::startThreadsAhead(pool, row.priority);
        waitUntilIdle(pool);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::set<pid_t> madeBefore = threadsOfThisProcess();

        std::mutex mutex;
        std::set<pid_t> ranOn;
        std::set<int> nicenesses;
        std::latch allRunning(3);
        for (int piece = 0; piece < 3; ++piece)
            pool.start([&] {
                {
                    const std::lock_guard lock(mutex);
                    ranOn.insert(::gettid());
                    nicenesses.insert(nicenessOfThisThread());
                }
                allRunning.arrive_and_wait();
            });
        waitUntilIdle(pool);
        EXPECT_EQ(ranOn.size(), 3u);
        for (const pid_t thread : ranOn) EXPECT_TRUE(madeBefore.contains(thread)) << "thread " << thread << " is new";
        EXPECT_EQ(nicenesses, std::set<int>{row.niceness});
        pool.waitForDone();
    }
    EXPECT_EQ(nicenessOfThisThread(), caller);
}

} // namespace
