#pragma once

#include <QObject>

#include <atomic>
#include <thread>

namespace TamsioMac {

// Watches the whole X11 desktop for the drop shelf's triggers, on a thread of its own with its
// own connection to the X server: modifier keys pressed and released anywhere, left-button
// releases, and the start of every drag-and-drop. Of the keyboard it looks at modifier keys only:
// every other key is passed over inside the thread, never kept, reported or logged.
// The signals arrive on the GUI thread when connected to objects living there.
class X11GlobalTriggers final : public QObject {
    Q_OBJECT
public:
    explicit X11GlobalTriggers(QObject* parent = nullptr);
    ~X11GlobalTriggers() override;

    // False on a Wayland session, where an X11 client sees only other X11 clients' input.
    static bool sessionAllowsGlobalTriggers();

    // Connects and starts watching; false when there is no X server or it lacks the XInput 2.2
    // or XFixes extensions.
    bool start();
    void stop();

signals:
    // The kinds of modifier key now held (ModifierKeys, with `lockOn` while Caps Lock or another
    // lock but Num Lock is on) and the server's time in milliseconds.
    void modifiersChanged(unsigned held, quint32 timeMs);
    // The innermost window under the pointer at the release: a program's own window, not the
    // frame a window manager put around it; 0 over the bare desktop.
    void leftButtonReleased(quint64 windowUnderPointer);
    // Some program has just started a drag-and-drop.
    void dragStarted();

private:
    void run(void* display, int wakeFd);

    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
};

// Whether a compositing manager runs on the default screen, so windows may be translucent.
bool x11CompositorRunning();

} // namespace TamsioMac
