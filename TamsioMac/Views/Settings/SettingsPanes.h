#pragma once

#include "TamsioMac/Models/SettingsTab.h"

class QWidget;

namespace TamsioMac {

class DelayScheduler;
class MacAppState;
struct SettingsActions;

// What a pane reads and calls. The window outlives every pane it shows.
struct SettingsPaneContext {
    MacAppState& state;
    const SettingsActions& actions;
    DelayScheduler& scheduler;
};

// The detail pane of `tab`: its header and cards, every control bound both ways to the state.
QWidget* makeSettingsPane(SettingsTab tab, const SettingsPaneContext& context);

} // namespace TamsioMac
