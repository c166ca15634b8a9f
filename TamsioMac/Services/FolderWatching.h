#pragma once

#include "TamsioMac/Models/WatchSlot.h"

#include <QUrl>

#include <optional>

namespace TamsioMac {

// The two folder watchers the state owns, first `screenCaptures`, then `customFolder`. Each
// restores its saved folder when made and watches nothing until asked.
class FolderWatching {
public:
    virtual ~FolderWatching() = default;

    // The slot's folder, none when the user has chosen none and none was saved.
    virtual std::optional<QUrl> folderURL(WatchSlot slot) const = 0;
};

} // namespace TamsioMac
