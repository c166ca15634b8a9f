#include "TamsioMac/App/BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace TamsioMac {

namespace {

// The lowest priority: a job brings dozens of encoder and image-library threads, and only at this
// distance does the GUI thread still win a core at once when it wakes among them. On an idle
// machine the work loses nothing by it.
constexpr int backgroundNiceness = 19;

} // namespace

void yieldToTheWindow() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    // On Linux a niceness is a thread's own, and the threads it starts inherit it.
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < backgroundNiceness) ::setpriority(PRIO_PROCESS, thread, backgroundNiceness);
}

void startBehindTheWindow(QThreadPool& pool, std::function<void()> work) {
    pool.start([work = std::move(work)] {
        yieldToTheWindow();
        work();
    });
}

void startThreadsAhead(QThreadPool& pool, ThreadPriority priority) {
    pool.setExpiryTimeout(-1);
    // Work that waits for all of its pieces to start takes a thread of its own for each piece.
    struct Gathering {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
    };
    const auto gathering = std::make_shared<Gathering>();
    const int threads = pool.maxThreadCount();
    for (int piece = 0; piece < threads; ++piece) {
        auto arrive = [gathering, threads] {
            std::unique_lock lock(gathering->mutex);
            ++gathering->count;
            gathering->arrived.notify_all();
            gathering->arrived.wait_for(lock, std::chrono::seconds(1),
                                        [&] { return gathering->count == threads; });
        };
        if (priority == ThreadPriority::window)
            pool.start(std::move(arrive));
        else
            startBehindTheWindow(pool, std::move(arrive));
    }
}

} // namespace TamsioMac
