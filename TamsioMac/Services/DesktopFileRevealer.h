#pragma once

#include "TamsioMac/App/FileRevealing.h"

namespace TamsioMac {

// Asks the session's file manager (org.freedesktop.FileManager1) to show the file selected; when
// none answers, opens the file's folder with the desktop's default handler.
class DesktopFileRevealer final : public FileRevealing {
public:
    void reveal(const QUrl& fileURL) override;
};

} // namespace TamsioMac
