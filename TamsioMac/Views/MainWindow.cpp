#include "TamsioMac/Views/MainWindow.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Views/MainWorkspaceView.h"

namespace TamsioMac {

MainWindow::MainWindow(MacAppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tamsio"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    workspace_ = new MainWorkspaceView(state_, [this] { emit settingsRequested(); }, this);
    setCentralWidget(workspace_);
}

} // namespace TamsioMac
