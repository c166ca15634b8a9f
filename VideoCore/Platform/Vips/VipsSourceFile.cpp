/*
 * Builds a libvips custom source whose read and seek signals share one heap Reading: the shared
 * file plus a position of its own. Reads call readAt at that position and advance it by the bytes
 * read, while seeks resolve through seekedPosition.
 */
#include "VideoCore/Platform/Vips/VipsSourceFile.h"

#include <cstdint>

namespace VideoCore::vips {

namespace {

struct Reading {
    std::shared_ptr<const SourceFile> file;
    gint64 position = 0;
};

gint64 onRead(VipsSourceCustom*, void* buffer, gint64 length, gpointer data) {
    auto& reading = *static_cast<Reading*>(data);
    if (length <= 0) return 0;
    std::int64_t got = reading.file->readAt(buffer, static_cast<std::size_t>(length), reading.position);
    // A negative readAt result becomes -1 and leaves the position unchanged.
    if (got < 0) return -1;
    reading.position += got;
    return got;
}

gint64 onSeek(VipsSourceCustom*, gint64 offset, int whence, gpointer data) {
    auto& reading = *static_cast<Reading*>(data);
    const std::int64_t reached = seekedPosition(reading.position, reading.file->size(), offset, whence);
    if (reached < 0) return -1;
    return reading.position = reached;
}

void releaseReading(gpointer data, GClosure*) { delete static_cast<Reading*>(data); }

} // namespace

SourcePtr newSource(std::shared_ptr<const SourceFile> file) {
    VipsSourceCustom* custom = vips_source_custom_new();
    if (!custom) return nullptr;
    auto* reading = new Reading{std::move(file)};
    // The read handler owns the state; both handlers go when the source is finalised.
    g_signal_connect_data(custom, "read", G_CALLBACK(onRead), reading, releaseReading, GConnectFlags(0));
    // No destroy notifier here, so the shared Reading is deleted once, by the read handler's.
    g_signal_connect(custom, "seek", G_CALLBACK(onSeek), reading);
    return SourcePtr(VIPS_SOURCE(custom));
}

} // namespace VideoCore::vips
