// The app's own work runs below the window: a job, and the threads its libraries start from it,
// yield a core to the GUI thread, which keeps its own priority.
#include "TamsioMac/App/BackgroundWork.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <future>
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

} // namespace
