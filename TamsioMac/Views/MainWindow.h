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

// Where a window of `geometry` (its client area, `frame` the decoration around it) goes inside the
// `available` area of its screen: no larger than that area, yet never below `minimum`, and moved
// the least so that its frame lies inside; a window too large even at its minimum keeps its title
// bar on the screen, against the area's top and left edges.
QRect fittedIntoArea(const QRect& geometry, const QMargins& frame, const QSize& minimum, const QRect& available);

// Keeps `window`, a window or a sheet, inside the available area of its screen from now on:
// whenever it is shown or changes size (a sheet growing as a section unfolds).
void keepInsideAvailableArea(QWidget& window);

} // namespace TamsioMac
