#include "TamsioMac/Views/SettingsWindow.h"

#include "TamsioMac/App/MacAppState.h"

namespace TamsioMac {

SettingsWindow::SettingsWindow(MacAppState& state, QWidget* parent) : QWidget(parent, Qt::Window), state_(state) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Tamsio Settings"));
}

} // namespace TamsioMac
