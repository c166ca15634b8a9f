#pragma once

#include <QWidget>

namespace TamsioMac {

class MacAppState;

// The settings window: a sidebar of tabs and the chosen tab's pane.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(MacAppState& state, QWidget* parent = nullptr);

    static constexpr QSize defaultSize{720, 500};

private:
    MacAppState& state_;
};

} // namespace TamsioMac
