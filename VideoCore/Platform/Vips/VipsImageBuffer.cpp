/*
 * Frees encoded bytes with g_free, matching their GLib allocation.
 */
#include "VideoCore/Platform/Vips/VipsImageBuffer.h"

#include <glib.h>

namespace VideoCore {

void VipsImageBuffer::Free::operator()(void* memory) const noexcept { g_free(memory); }

} // namespace VideoCore
