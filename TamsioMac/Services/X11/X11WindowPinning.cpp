/*
 * Pins or unpins the app's visible top-level windows and dialogs. On X11 it asks the window
 * manager through an EWMH _NET_WM_STATE client message; elsewhere it sets the stay-on-top flag and
 * shows each window again.
 */
#include "TamsioMac/Services/X11/X11WindowPinning.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xlib.h>

namespace TamsioMac {
namespace {

// Panels (tool windows, pop-ups) keep their own level.
bool isStandardWindow(const QWindow& window) {
    const Qt::WindowType type = window.type();
    return window.isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

void requestAboveState(Display* display, unsigned long windowID, bool above) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowID;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1; // the request comes from an application
    // EWMH state requests go to the root window with these masks, where the window manager takes
    // them up; the window itself is not changed directly.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

} // namespace

void X11WindowPinning::applyPinnedOnTop(bool pinned) {
    // nativeInterface yields null when the app is not on xcb, which selects the flag path below.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!isStandardWindow(*window)) continue;
        if (display) {
            requestAboveState(display, window->winId(), pinned);
        } else {
            window->setFlag(Qt::WindowStaysOnTopHint, pinned);
            // Setting the flag hides a visible window, so it is shown again.
            window->show();
        }
    }
    // Sends the requests at once instead of at the connection's next flush.
    if (display) XFlush(display);
}

} // namespace TamsioMac
