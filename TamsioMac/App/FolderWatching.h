#pragma once

#include "TamsioMac/Models/MediaKind.h"
#include "TamsioMac/Models/WatchSlot.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace TamsioMac {

// The two folder watchers the state owns, first `screenCaptures`, then `customFolder`. Each
// restores its saved folder when made and watches nothing until asked. Every call and every
// report happens on the GUI thread.
class FolderWatching {
public:
    // Called once for each new file, when its writer has finished with it; a file whose name is
    // not UTF-8 text at once, by a URL that keeps the name's bytes, since it is never taken in.
    using NewMedia = std::function<void(const QUrl& url, MediaKind kind)>;

    virtual ~FolderWatching() = default;

    // The slot's folder, none when the user has chosen none and none was saved.
    virtual std::optional<QUrl> folderURL(WatchSlot slot) const = 0;
    // Where the desktop saves screenshots: the first folder of Pictures/Screenshots and Pictures
    // that exists, else the Desktop folder (whether or not it exists). The screen-capture watch
    // covers the desktop's screen recordings folder as well (FolderWatcher).
    virtual QUrl detectMacOSScreenshotsFolder() const = 0;
    // Makes `url` the slot's folder and remembers it across launches; a running watch carries on
    // with the folder it started on until it is started again.
    virtual void saveFolder(WatchSlot slot, const QUrl& url) = 0;
    // (Re)starts the slot's watch from a fresh look at its folder: files already there are never
    // reported. With `onlyScreenCapturePatterns` only videos and images are. False when there is
    // no folder or it cannot be watched; the slot is then idle.
    virtual bool startWatching(WatchSlot slot, bool onlyScreenCapturePatterns, NewMedia onNewMedia) = 0;
    // Stops the watch; a file still being checked is not reported.
    virtual void stopWatching(WatchSlot slot) = 0;
    // A reported file whose compression failed, perhaps because its writer was not done with it
    // yet: it is reported again once it has changed since its report and is stable again. One that
    // never changes is not reported again. Files of no running watch are ignored.
    virtual void lookAgainWhenChanged(const QUrl& /*file*/) {}
};

} // namespace TamsioMac
