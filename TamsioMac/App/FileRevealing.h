#pragma once

#include <QUrl>

namespace TamsioMac {

// Shows a file selected in the desktop's file manager, or at least its folder.
class FileRevealing {
public:
    virtual ~FileRevealing() = default;
    virtual void reveal(const QUrl& fileURL) = 0;
};

} // namespace TamsioMac
