#pragma once

#include "TamsioMac/Services/GlobalTriggers.h"

#include <atomic>
#include <thread>

namespace TamsioMac {

// Watches the whole X11 desktop for the drop shelf's triggers, on a thread of its own with its
// own connection to the X server: modifier keys pressed and released anywhere, left-button
// releases, and the start of every drag-and-drop. Of the keyboard it looks at modifier keys only:
// every other key is passed over inside the thread, never kept, reported or logged.
class X11GlobalTriggers final : public GlobalTriggers {
    Q_OBJECT
public:
    explicit X11GlobalTriggers(QObject* parent = nullptr);
    ~X11GlobalTriggers() override;

    // False on a Wayland session, where an X11 client sees only other X11 clients' input.
    static bool sessionAllowsGlobalTriggers();
    // The GlobalTriggersFactory of the app: a watch owned by `owner` where the app runs on X11
    // and the session allows one; none else.
    static GlobalTriggers* forSession(QObject* owner);

    // Connects and starts watching; false when there is no X server or it lacks the XInput 2.2
    // or XFixes extensions.
    bool start() override;
    void stop();

private:
    void run(void* display, int wakeFd);

    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
};

// Whether a compositing manager runs on the default screen, so windows may be translucent.
bool x11CompositorRunning();

} // namespace TamsioMac
