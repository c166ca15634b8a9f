#pragma once

namespace VideoCore {

// Starts libvips for the image layer once per process (thread-safe): library logging silenced,
// the operation cache off, and only the image loaders the engine accepts left enabled. Every
// entry point of the image layer calls it first.
void ensureVipsStarted();

// The threads libvips gives one operation from now on, in the whole process: at least one. Asked
// before libvips starts, it applies once it does. It does not start libvips itself: started with
// the app, on the GUI thread, libvips made the window's longest stall in a drop of 200 photos
// 10-20 ms instead of 9-11.
void setVipsThreadsPerOperation(int threads);

} // namespace VideoCore
