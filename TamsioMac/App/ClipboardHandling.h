#pragma once

#include "TamsioMac/Models/ClipboardWatchFilter.h"
#include "TamsioMac/Models/MediaKind.h"

#include <QUrl>

#include <functional>

namespace TamsioMac {

// The clipboard service the state owns: copies results and watches the clipboard. Created by the
// state first of all, so it records the clipboard's change count as it stands at launch.
class ClipboardHandling {
public:
    // Called on the GUI thread with each media item the watch takes: a copied file, or a copied
    // picture saved as a temporary file.
    using DetectedMedia = std::function<void(const QUrl& url, MediaKind kind)>;

    virtual ~ClipboardHandling() = default;

    // The watch's own copy of the filter; the next poll uses it.
    virtual ClipboardWatchFilter filter() const = 0;
    virtual void setFilter(const ClipboardWatchFilter& filter) = 0;

    // Puts a finished output on the clipboard: the file, and for an image its picture as well.
    // The watch never takes this change back in.
    virtual void copyCompressedFile(const QUrl& url, MediaKind kind) = 0;
    // Starts (or restarts) watching; whatever is on the clipboard now is never taken.
    virtual void startMonitoring(DetectedMedia onDetectedMedia) = 0;
    virtual void stopMonitoring() = 0;
};

} // namespace TamsioMac
