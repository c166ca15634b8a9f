#pragma once

#include <QMainWindow>

namespace TamsioMac {

class MacAppState;
class MainWorkspaceView;

// The main workspace window ("main"). Its content comes from the workspace views.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(MacAppState& state, QWidget* parent = nullptr);

    static constexpr QSize minimumContentSize{780, 520};
    static constexpr QSize defaultSize{880, 580};

    MainWorkspaceView* workspace() const { return workspace_; }

signals:
    // A control of the window asks for the settings window (the state already holds its tab).
    void settingsRequested();

private:
    MacAppState& state_;
    MainWorkspaceView* workspace_;
};

} // namespace TamsioMac
