#pragma once

#include "TamsioMac/App/SettingsPaneRules.h"
#include "TamsioMac/Views/Settings/SettingsRows.h"

#include <QVariant>

#include <functional>

namespace TamsioMac {

class MacAppState;

// A pane's rows are written as its table: the control, the keys of the title and subtitle, and the
// state's property the control shows and sets. One binder turns them into widgets, so a change made
// in a pane is written to the state and a change made anywhere redraws the control.

// A choice of a picker: its text and the value it gives the property.
struct PaneChoice {
    QString text;
    QVariant value;
};

struct PaneRow {
    enum class Control { toggle, picker, segmented };
    Control control;
    const char* title;
    const char* subtitle;
    const char* property;
    QList<PaneChoice> choices = {};
    // A picker's fixed width.
    int width = 0;
    // A switch that drives an operation hands a person's change to it instead of setting the
    // property, and then shows whatever the operation left there: it may have refused.
    std::function<void(bool)> operation = {};
};

inline PaneRow switchRow(const char* title, const char* subtitle, const char* property) {
    return {PaneRow::Control::toggle, title, subtitle, property};
}

inline PaneRow operationSwitchRow(const char* title, const char* subtitle, const char* property,
                                  std::function<void(bool)> operation) {
    return {PaneRow::Control::toggle, title, subtitle, property, {}, 0, std::move(operation)};
}

template <typename T>
QList<PaneChoice> paneChoices(const QList<PickerOption<T>>& options) {
    QList<PaneChoice> choices;
    choices.reserve(options.size());
    for (const auto& option : options) choices.append({option.text, QVariant::fromValue(option.value)});
    return choices;
}

template <typename T>
PaneRow pickerRow(const char* title, const char* subtitle, const char* property, const QList<PickerOption<T>>& options,
                  int width) {
    return {PaneRow::Control::picker, title, subtitle, property, paneChoices(options), width};
}

// A segmented control keeps its natural size.
template <typename T>
PaneRow segmentedRow(const char* title, const char* subtitle, const char* property,
                     const QList<PickerOption<T>>& options) {
    return {PaneRow::Control::segmented, title, subtitle, property, paneChoices(options)};
}

// Adds `rows` to `card`, an unindented divider between each two, every control bound both ways.
// Returns the rows in order.
QList<SettingsRow*> addBoundRows(SettingsGroupCard* card, MacAppState& state, const QList<PaneRow>& rows);

// Runs `redraw` on each change of the state's `property`, for as long as `receiver` lives.
void followProperty(MacAppState& state, const char* property, QObject* receiver, std::function<void()> redraw);

// The localised text of a key written in the code.
QString keyText(const char* key);

// A switch row titled by `titleKey`, subtitled by `subtitleKey`; the switch is named after the
// title key so tests and assistive tools find it.
SettingsToggleRow* makeKeyedSwitchRow(const char* titleKey, const char* subtitleKey, bool indented, QWidget* parent);
// A row titled and subtitled by keys; `control`, if it has no name yet, is named after the title key.
SettingsRow* makeKeyedRow(const char* titleKey, const char* subtitleKey, QWidget* control, QWidget* parent);

// A switch that shows `read()` and hands a person's change to `write`, then shows whatever `read()`
// gives afterwards.
void bindSwitch(KitSwitch* toggle, std::function<bool()> read, std::function<void(bool)> write);

} // namespace TamsioMac
