#pragma once

namespace VideoCore {

// Starts libvips for the image layer once per process (thread-safe): library logging silenced,
// the operation cache off, and only the image loaders the engine accepts left enabled. Every
// entry point of the image layer calls it first.
void ensureVipsStarted();

} // namespace VideoCore
