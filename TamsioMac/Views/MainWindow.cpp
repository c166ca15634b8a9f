#include "TamsioMac/Views/MainWindow.h"

#include "TamsioMac/App/MacAppState.h"

namespace TamsioMac {

MainWindow::MainWindow(MacAppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tamsio"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
}

} // namespace TamsioMac
