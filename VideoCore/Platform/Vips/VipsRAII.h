#pragma once

// Owners for the libvips and GLib handles of the image layer, so that error paths never leak.
// Only platform sources include this header (and with it libvips' own).

#include "VideoCore/Platform/PlatformError.h"

#include <vips/vips.h>

#include <memory>

namespace VideoCore::vips {

struct GObjectUnref {
    void operator()(void* object) const noexcept {
        if (object) g_object_unref(object);
    }
};
struct GFree {
    void operator()(void* memory) const noexcept { g_free(memory); }
};
struct GStrvFree {
    void operator()(gchar** strings) const noexcept { g_strfreev(strings); }
};

struct GValueRelease {
    void operator()(GValue* value) const noexcept {
        if (G_IS_VALUE(value)) g_value_unset(value);
        delete value;
    }
};

using ImagePtr = std::unique_ptr<VipsImage, GObjectUnref>;
using SourcePtr = std::unique_ptr<VipsSource, GObjectUnref>;
using RegionPtr = std::unique_ptr<VipsRegion, GObjectUnref>;
using FieldNames = std::unique_ptr<gchar*, GStrvFree>;
using ValuePtr = std::unique_ptr<GValue, GValueRelease>;

// An empty value, ready for a getter to initialise.
inline ValuePtr newValue() { return ValuePtr(new GValue(G_VALUE_INIT)); }

// libvips keeps an error text per thread; every failure of ours ends by clearing it, so a later,
// unrelated failure never reports a stale message.
inline void clearError() noexcept { vips_error_clear(); }

// The failure libvips just reported on this thread, as a PlatformError with libvips's own text,
// or `fallback` when it left none; the library's text is cleared.
PlatformError takeError(const char* fallback);

} // namespace VideoCore::vips
