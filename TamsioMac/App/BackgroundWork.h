#pragma once

#include <QThreadPool>

#include <functional>

namespace TamsioMac {

// Lowers the calling thread's priority to the lowest (niceness 19), once per thread. The threads it
// starts later (an encoder's, the image library's) keep the lower priority.
void yieldToTheWindow();

// Starts `work` on `pool` below the GUI thread's priority: a core the window needs goes to the
// window first, and the work has every core the window leaves. A pool's threads are shared, so
// every piece of work of the app's own pools starts this way.
void startBehindTheWindow(QThreadPool& pool, std::function<void()> work);

// Who a pool's threads yield to: the work of the app's own pools runs behind the window; the
// painter's (the application's shared pool, where Qt fills large areas) at the window's own priority.
enum class ThreadPriority { behindTheWindow, window };

// Makes `pool`'s threads now, as many as it may have, and keeps them for good. A pool makes a
// thread when work comes and none is free; made on the GUI thread at the first drop of files, each
// takes a fraction of a millisecond, and more when another thread holds the lock that every new
// thread takes for its thread-local storage: a worker starting threads of its own, at the lowest
// priority, once held the window 7.5 ms. Call it while the pool is idle: each thread it makes
// waits, at most a second, for the others to be made.
void startThreadsAhead(QThreadPool& pool, ThreadPriority priority = ThreadPriority::behindTheWindow);

} // namespace TamsioMac
