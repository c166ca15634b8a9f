#include "TamsioMac/App/BackgroundWork.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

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

} // namespace TamsioMac
