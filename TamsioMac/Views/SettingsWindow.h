#pragma once

#include "TamsioMac/Views/Settings/SettingsActions.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace TamsioMac {

class DelayScheduler;
class MacAppState;
class SettingsSidebarView;

// The settings window: the sidebar of tabs, and the selected tab's pane beside it in a scrolling
// column no wider than 640, kept at the left in a wide window. It keeps no setting of its own.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    SettingsWindow(MacAppState& state, DelayScheduler& scheduler, SettingsActions actions, QWidget* parent = nullptr);
    SettingsWindow(MacAppState& state, DelayScheduler& scheduler, QWidget* parent = nullptr);

    static constexpr QSize minimumContentSize{780, 610};
    static constexpr QSize defaultSize{820, 640};
    static constexpr int maximumDetailWidth = 640;

    SettingsSidebarView* sidebar() const { return sidebar_; }
    // The pane shown now.
    QWidget* activePane() const { return pane_; }
    QWidget* detailColumn() const { return column_; }
    const SettingsActions& actions() const { return actions_; }

private:
    void build();
    void showSelectedPane();

    MacAppState& state_;
    DelayScheduler& scheduler_;
    SettingsActions actions_;
    QHBoxLayout* layout_ = nullptr;
    SettingsSidebarView* sidebar_ = nullptr;
    QScrollArea* detail_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    QPointer<QWidget> pane_;
};

} // namespace TamsioMac
