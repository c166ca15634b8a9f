#pragma once

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/SettingsPaneRules.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Settings/SettingsRows.h"

#include <functional>

namespace TamsioMac {

// Switches and pickers bound to the state: a change made here is written to the state, and a
// change made anywhere redraws the control.

template <typename T>
using StateGetter = T (MacAppState::*)() const;
using StateSignal = void (MacAppState::*)();

// A switch row titled by `titleKey`, subtitled by `subtitleKey`; the switch is named after the
// title key so tests and assistive tools find it.
inline SettingsToggleRow* makeKeyedSwitchRow(const char* titleKey, const char* subtitleKey, bool indented,
                                             QWidget* parent) {
    auto* row = new SettingsToggleRow(localized(QString::fromLatin1(titleKey)), localized(QString::fromLatin1(subtitleKey)),
                                      indented, parent);
    row->setObjectName(QString::fromLatin1(titleKey) + QStringLiteral(".row"));
    row->toggle()->setObjectName(QString::fromLatin1(titleKey));
    return row;
}

// A switch that shows `read()` and hands a person's change to `write`, then shows whatever `read()`
// gives afterwards: the operation behind it may have refused.
inline void bindSwitch(KitSwitch* toggle, MacAppState& state, std::function<bool()> read,
                       std::function<void(bool)> write, std::initializer_list<StateSignal> changes) {
    bindCheckedState(toggle, read, [write](bool on) {
        if (write) write(on);
    });
    for (StateSignal changed : changes)
        QObject::connect(&state, changed, toggle, [toggle, read] { toggle->setChecked(read()); });
}

// A switch bound straight to one member of the state.
inline void bindSwitch(KitSwitch* toggle, MacAppState& state, StateGetter<bool> get, void (MacAppState::*set)(bool),
                       StateSignal changed) {
    bindSwitch(
        toggle, state, [&state, get] { return (state.*get)(); }, [&state, set](bool on) { (state.*set)(on); },
        {changed});
}

// A pop-up picker bound to one member of the state.
template <typename T>
QComboBox* makeBoundPicker(const QList<PickerOption<T>>& options, int width, MacAppState& state, StateGetter<T> get,
                           void (MacAppState::*set)(T), StateSignal changed) {
    QStringList texts;
    for (const auto& option : options) texts.append(option.text);
    QComboBox* picker = makeSettingsPicker(texts, width);
    const auto show = [picker, options, &state, get] { picker->setCurrentIndex(optionIndex(options, (state.*get)())); };
    show();
    QObject::connect(picker, &QComboBox::activated, picker, [options, &state, set](int index) {
        if (index >= 0 && index < options.size()) (state.*set)(options[index].value);
    });
    QObject::connect(&state, changed, picker, show);
    return picker;
}

} // namespace TamsioMac
