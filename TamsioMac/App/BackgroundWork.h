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

} // namespace TamsioMac
