/*
 * Turns a pane's table of rows into switches, pickers and segmented controls bound to the state's
 * published properties through Qt's meta-object system. Each row's property is looked up by name
 * and checked for type once. The control shows the property's current value, and a person's change
 * is written back, or handed to the row's operation. A PropertyFollower on the property's notify
 * signal redraws the control on every later change. Each follower is a child of its control, so Qt
 * deletes it, and its connection, with the control.
 */
#include "TamsioMac/Views/Settings/SettingsPaneBindings.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"

#include <QMetaProperty>

namespace TamsioMac {
namespace {

// The state's published property `name`, which must hold values of `type`. A row bound to a
// property the state lacks, or to one of another type, is a mistake in a pane's table: it stops the
// program the first time the pane opens, which every pane's tests do.
QMetaProperty stateProperty(const char* name, QMetaType type) {
    const QMetaObject& meta = MacAppState::staticMetaObject;
    // An unknown name gives index -1, and property(-1) is an invalid QMetaProperty, which the next
    // check catches.
    const QMetaProperty property = meta.property(meta.indexOfProperty(name));
    if (!property.isValid()) qFatal("A settings row is bound to %s, which the state does not publish", name);
    if (property.metaType() != type)
        qFatal("A settings row gives %s values of type %s; it holds %s", name, type.name(), property.metaType().name());
    return property;
}

// Connects the property's notify signal, which moc knows only by its index, to a slot.
class PropertyFollower final : public QObject {
    Q_OBJECT
public:
    PropertyFollower(MacAppState& state, const QMetaProperty& property, QObject* receiver, std::function<void()> redraw)
        : QObject(receiver), redraw_(std::move(redraw)) {
        // The notify signal exists only as a QMetaMethod, and connect takes a QMetaMethod signal
        // only with a QMetaMethod slot, so the slot is looked up by its signature.
        const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("redraw()"));
        connect(&state, property.notifySignal(), this, slot);
    }

private slots:
    void redraw() { redraw_(); }

private:
    std::function<void()> redraw_;
};

int choiceIndex(const QList<PaneChoice>& choices, const QVariant& value) {
    // Values are compared as QVariants. A state value that matches no choice returns -1: choices
    // valued 1 and 2 with the state at 3 give -1, which leaves a QComboBox with no selection.
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return static_cast<int>(i);
    return -1;
}

// A picker or a segmented control: both show an index and report the one a person picks.
template <typename Control>
void bindChoices(Control* control, const QList<PaneChoice>& choices, MacAppState& state,
                 const QMetaProperty& property) {
    // `choices` is copied but the state is captured by reference, so the state must outlive the
    // control.
    const auto show = [control, choices, &state, property] {
        control->setCurrentIndex(choiceIndex(choices, property.read(&state)));
    };
    show();
    // Only a person's pick writes. For a QComboBox, `activated` is not emitted by the
    // setCurrentIndex call in `show`, so redrawing never writes back.
    QObject::connect(control, &Control::activated, control, [choices, &state, property](int index) {
        // The range check drops indexes such as -1 before they reach `choices`.
        if (index >= 0 && index < choices.size()) property.write(&state, choices[index].value);
    });
    new PropertyFollower(state, property, control, show);
}

QMetaType choicesType(const PaneRow& row) {
    // The first choice's type stands for all of them. An empty list gives an invalid QMetaType,
    // which matches no property, so stateProperty stops the program.
    return row.choices.isEmpty() ? QMetaType() : row.choices.first().value.metaType();
}

SettingsRow* makeBoundRow(const PaneRow& row, SettingsGroupCard* card, MacAppState& state) {
    switch (row.control) {
    case PaneRow::Control::toggle: {
        const QMetaProperty property = stateProperty(row.property, QMetaType::fromType<bool>());
        // The switch starts off; bindSwitch then shows the state's value.
        SettingsToggleRow* made = makeKeyedSwitchRow(row.title, row.subtitle, false, card);
        KitSwitch* toggle = made->toggle();
        const auto read = [&state, property] { return property.read(&state).toBool(); };
        const auto write = [&state, property](bool on) { property.write(&state, on); };
        // A row with an operation hands the change to it instead of writing. The follower below
        // then shows whatever the operation left in the property.
        bindSwitch(toggle, read, row.operation ? row.operation : write);
        new PropertyFollower(state, property, toggle, [toggle, read] { toggle->setChecked(read()); });
        return made;
    }
    case PaneRow::Control::picker: {
        const QMetaProperty property = stateProperty(row.property, choicesType(row));
        QStringList texts;
        for (const PaneChoice& choice : row.choices) texts.append(choice.text);
        QComboBox* picker = makeSettingsPicker(texts, row.width);
        bindChoices(picker, row.choices, state, property);
        return makeKeyedRow(row.title, row.subtitle, picker, card);
    }
    case PaneRow::Control::segmented: {
        const QMetaProperty property = stateProperty(row.property, choicesType(row));
        auto* segmented = new KitSegmented;
        QStringList titles;
        for (const PaneChoice& choice : row.choices) titles.append(choice.text);
        segmented->setTitles(titles);
        segmented->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bindChoices(segmented, row.choices, state, property);
        return makeKeyedRow(row.title, row.subtitle, segmented, card);
    }
    }
    // Reached only for a `control` value outside the enum's three cases.
    return nullptr;
}

} // namespace

QList<SettingsRow*> addBoundRows(SettingsGroupCard* card, MacAppState& state, const QList<PaneRow>& rows) {
    QList<SettingsRow*> made;
    made.reserve(rows.size());
    for (const PaneRow& row : rows) {
        // A divider goes before every row but the first, so three rows get two dividers.
        if (!made.isEmpty()) card->addRow(new SettingsDivider(false, card));
        made.append(makeBoundRow(row, card, state));
        card->addRow(made.last());
    }
    return made;
}

void followProperty(MacAppState& state, const char* property, QObject* receiver, std::function<void()> redraw) {
    const QMetaObject& meta = MacAppState::staticMetaObject;
    new PropertyFollower(state, meta.property(meta.indexOfProperty(property)), receiver, std::move(redraw));
}

QString keyText(const char* key) { return localized(QString::fromLatin1(key)); }

SettingsToggleRow* makeKeyedSwitchRow(const char* titleKey, const char* subtitleKey, bool indented, QWidget* parent) {
    auto* row = new SettingsToggleRow(keyText(titleKey), keyText(subtitleKey), indented, parent);
    // The row takes "<titleKey>.row" so its name differs from the switch's bare title key.
    row->setObjectName(QString::fromLatin1(titleKey) + QStringLiteral(".row"));
    row->toggle()->setObjectName(QString::fromLatin1(titleKey));
    return row;
}

SettingsRow* makeKeyedRow(const char* titleKey, const char* subtitleKey, QWidget* control, QWidget* parent) {
    auto* row =
        new SettingsRow(keyText(titleKey), subtitleKey ? keyText(subtitleKey) : QString(), false, control, parent);
    row->setObjectName(QString::fromLatin1(titleKey) + QStringLiteral(".row"));
    // A control that already has a name keeps it.
    if (control && control->objectName().isEmpty()) control->setObjectName(QString::fromLatin1(titleKey));
    return row;
}

void bindSwitch(KitSwitch* toggle, std::function<bool()> read, std::function<void(bool)> write) {
    // A null `write` is wrapped, so the switch still takes changes while calling nothing.
    bindCheckedState(toggle, std::move(read), [write = std::move(write)](bool on) {
        if (write) write(on);
    });
}

} // namespace TamsioMac

#include "SettingsPaneBindings.moc"
