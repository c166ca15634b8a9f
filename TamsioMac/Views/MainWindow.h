#pragma once

#include <QMainWindow>

namespace TamsioMac {

class MacAppState;

// The main workspace window ("main"). Its content comes from the workspace views.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(MacAppState& state, QWidget* parent = nullptr);

    static constexpr QSize minimumContentSize{780, 520};
    static constexpr QSize defaultSize{880, 580};

private:
    MacAppState& state_;
};

} // namespace TamsioMac
