#pragma once

#include <QObject>

#include <functional>

namespace TamsioMac {

// The watch of the whole desktop that the drop shelf and the popover take their triggers from.
// The views connect to it without knowing how the desktop is watched; the entry point picks the
// implementation (Services/X11).
// The signals arrive on the GUI thread when connected to objects living there.
class GlobalTriggers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts watching; false when the desktop cannot be watched after all. Connect first: what
    // happens before the connections is not reported.
    virtual bool start() = 0;

signals:
    // The kinds of modifier key now held (ModifierKeys, with `lockOn` while Caps Lock or another
    // lock but Num Lock is on) and the server's time in milliseconds.
    void modifiersChanged(unsigned held, quint32 timeMs);
    // The innermost window under the pointer at the release: a program's own window, not the
    // frame a window manager put around it; 0 over the bare desktop.
    void leftButtonReleased(quint64 windowUnderPointer);
    // Some program has just started a drag-and-drop.
    void dragStarted();
};

// Makes a watch owned by `owner`, not yet started; none where the session offers none.
using GlobalTriggersFactory = std::function<GlobalTriggers*(QObject* owner)>;

} // namespace TamsioMac
