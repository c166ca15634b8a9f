#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAbstractButton>
#include <QTest>

namespace TamsioTest {

// How a person presses a control: the mouse, or a screen reader's action ("Toggle" for a switch or
// a chip, which turns it without a click; "Press" for a plain button).
enum class PressBy { mouse, assistiveTechnology };

inline const char* nameOf(PressBy way) { return way == PressBy::mouse ? "mouse" : "assistive technology"; }

// False when the control offers no accessible action.
inline bool press(QAbstractButton* control, PressBy way) {
    if (way == PressBy::mouse) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        return true;
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
    if (!actions || actions->actionNames().isEmpty()) return false;
    actions->doAction(actions->actionNames().constFirst());
    return true;
}

} // namespace TamsioTest
