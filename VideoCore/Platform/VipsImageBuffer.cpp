/*
 * Frees a VipsImageBuffer's memory with GLib's g_free.
 */
#include "VideoCore/Platform/VipsImageBuffer.h"

#include <glib.h>

namespace VideoCore {

void VipsImageBuffer::Free::operator()(void* memory) const noexcept { g_free(memory); }

} // namespace VideoCore
