#pragma once

#include <QIcon>
#include <QString>

namespace TamsioMac {

// The tray item's symbol: "arrow.triangle.2.circlepath" while the queue runs, with "…" beside
// it (a tray shows an icon only, so the dots are drawn into it), else
// "arrow.down.right.and.arrow.up.left".
QString traySymbolName(bool isProcessingQueue);
QIcon traySymbolIcon(bool isProcessingQueue);

} // namespace TamsioMac
