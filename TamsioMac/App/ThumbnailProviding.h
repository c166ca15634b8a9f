#pragma once

#include "TamsioMac/Models/MediaKind.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

namespace TamsioMac {

// Makes small pictures of files, away from the GUI thread, and keeps them in a cache of its own.
class ThumbnailProviding {
public:
    using Completion = std::function<void(const QImage& thumbnail)>;

    virtual ~ThumbnailProviding() = default;

    // Calls `completion` once on the GUI thread, while `context` lives, with the picture or a null
    // image when none could be made.
    virtual void thumbnail(const QUrl& url, MediaKind kind, int maxPixelSize, const QObject* context,
                           Completion completion) = 0;
    // Lets go of the pictures kept for later requests, as the cache does under memory pressure:
    // a later request makes its picture again. Pictures already handed out stay with their holders.
    // They are handed to the caller, to be freed where it chooses: freeing a hundred pictures gives
    // their pages back to the system one by one.
    virtual QList<QImage> takeCachedPictures() { return {}; }
};

} // namespace TamsioMac
