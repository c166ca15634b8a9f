/*
 * Watches desktop-wide input for the drop shelf on a worker thread that owns a second Xlib
 * connection. start opens the connection, checks for XInput 2.1 or later and XFixes, makes a
 * nonblocking wake pipe, and selects raw key and button events on the root window plus ownership
 * changes of XdndSelection. It then hands the display to run, which alone uses and closes it. run
 * turns events into dragStarted, modifiersChanged and leftButtonReleased signals, sleeping in poll
 * on the connection and the pipe. stop writes to the pipe, joins the thread and closes the pipe,
 * so start may be called again.
 */
#include "TamsioMac/Services/X11/X11GlobalTriggers.h"

#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace TamsioMac {

namespace {

// The kind of modifier a key's base symbol names; 0 for every other key.
ModifierKeys modifierKind(KeySym symbol) {
    switch (symbol) {
    case XK_Shift_L:
    case XK_Shift_R: return shiftKey;
    case XK_Control_L:
    case XK_Control_R: return controlKey;
    case XK_Alt_L:
    case XK_Alt_R: return altKey;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Hyper_L:
    case XK_Hyper_R: return superKey;
    case XK_Caps_Lock:
    case XK_Shift_Lock: return capsLockKey;
    case XK_Num_Lock: return numLockKey;
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level5_Shift:
    case XK_Mode_switch: return otherModifierKey;
    default: return 0;
    }
}

// Modifier keys by key code, and which of them are held. Nothing about other keys is kept.
class ModifierWatch {
public:
    // Kinds are read once, from each key code's base symbol (group 0, level 0), so a keymap change
    // after the watch starts is not seen; codes past 255 are left out, as the array holds 256.
    explicit ModifierWatch(Display* display) {
        int first = 0;
        int last = 0;
        XDisplayKeycodes(display, &first, &last);
        for (int code = first; code <= last && code < int(kinds_.size()); ++code)
            kinds_[code] = modifierKind(XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
    }

    // The held kinds after a key change, or nothing when the key is no modifier.
    std::optional<ModifierKeys> keyChanged(int code, bool down) {
        // Non-modifier keys return here before anything is stored, so only modifier codes ever
        // reach held_.
        if (code < 0 || code >= int(kinds_.size()) || kinds_[code] == 0) return std::nullopt;
        held_.set(code, down);
        ModifierKeys kinds = 0;
        // The held kinds are rebuilt from every held code rather than toggled, so with both Shift
        // keys down, releasing one still leaves the other's shiftKey set.
        for (std::size_t key = 0; key < kinds_.size(); ++key)
            if (held_.test(key)) kinds |= kinds_[key];
        return kinds;
    }

private:
    std::array<std::uint8_t, 256> kinds_{};
    std::bitset<256> held_;
};

// Whether a lock other than Num Lock is on. Num Lock is on on most keyboards all day, so it never
// stops the gesture; Caps Lock and the rarer level locks do, as held modifiers do.
bool lockOtherThanNumLockOn(Display* display, unsigned numLockMask) {
    XkbStateRec state{};
    // A failed state query counts as no lock on.
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
    // Example: Caps Lock and Num Lock both locked give locked_mods = Lock | numLockMask; masking
    // out numLockMask leaves Lock, so the result is true.
    return (state.locked_mods & ~numLockMask) != 0;
}

Window innermostWindowUnderPointer(Display* display, Window root) {
    Window found = None;
    Window child = root;
    // Descends one level per query: each XQueryPointer names the child of the current window that
    // holds the pointer, until there is none.
    while (child != None) {
        found = child;
        Window rootReturn = None;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned buttons = 0;
        // XQueryPointer returns False when the pointer is on another screen; no window is reported
        // then.
        if (!XQueryPointer(display, found, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons)) return None;
    }
    // The pointer over the bare root reports None, not the root itself.
    return found == root ? None : found;
}

} // namespace

X11GlobalTriggers::X11GlobalTriggers(QObject* parent) : GlobalTriggers(parent) {}

// Joining here keeps the thread from outliving the object; destroying a joinable std::thread would
// end the program.
X11GlobalTriggers::~X11GlobalTriggers() { stop(); }

bool X11GlobalTriggers::sessionAllowsGlobalTriggers() {
    // An unset variable reads as empty and so allows the triggers.
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) != 0;
}

GlobalTriggers* X11GlobalTriggers::forSession(QObject* owner) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !sessionAllowsGlobalTriggers()) return nullptr;
    return new X11GlobalTriggers(owner);
}

bool X11GlobalTriggers::start() {
    // A second start while the thread runs does nothing and reports success.
    if (thread_.joinable()) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;

    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    int fixesEvent = 0;
    int fixesError = 0;
    // Raw events reach a bystander whatever grabs the pointer or keyboard only from XInput 2.1 on.
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1) ||
        !XFixesQueryExtension(display, &fixesEvent, &fixesError) || pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // pipe2 is tried last, so a failure at any earlier check leaves no pipe to close; only the
        // display needs closing.
        XCloseDisplay(display);
        return false;
    }

    const Window root = DefaultRootWindow(display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, root, &mask, 1);
    // A drag-and-drop source takes ownership of XdndSelection as its drag begins, which run turns
    // into dragStarted.
    XFixesSelectSelectionInput(display, root, XInternAtom(display, "XdndSelection", False),
                               XFixesSetSelectionOwnerNotifyMask);
    // The selections must reach the server before the thread starts waiting on the socket.
    XFlush(display);

    // From here on the display belongs to the thread, and this object no longer touches it; the
    // thread gets only the pipe's read end.
    thread_ = std::thread([this, display, wakeFd = wakePipe_[0]] { run(display, wakeFd); });
    return true;
}

void X11GlobalTriggers::stop() {
    if (!thread_.joinable()) return;
    const char wake = 1;
    // The byte makes poll in run return with the pipe readable, which ends its loop.
    VideoCore::retryingOnInterrupt([&] { return write(wakePipe_[1], &wake, 1); });
    thread_.join();
    // Set to -1 so that a later start makes a fresh pipe.
    for (int& end : wakePipe_) {
        close(end);
        end = -1;
    }
}

void X11GlobalTriggers::run(void* connection, int wakeFd) {
    auto* display = static_cast<Display*>(connection);
    int opcode = 0;
    int event = 0;
    int error = 0;
    // The opcode and event base are asked for again because start's locals are gone; on the same
    // connection the answers match.
    XQueryExtension(display, "XInputExtension", &opcode, &event, &error);
    int fixesEvent = 0;
    int fixesError = 0;
    XFixesQueryExtension(display, &fixesEvent, &fixesError);
    ModifierWatch modifiers(display);
    const Window root = DefaultRootWindow(display);
    // The modifier bit Num Lock is mapped to, which lockOtherThanNumLockOn masks out.
    const unsigned numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);

    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        // Xlib may already hold events read off the socket, which poll would not report, so the
        // queue is drained before each wait.
        while (XPending(display) > 0) {
            XEvent next;
            XNextEvent(display, &next);
            if (next.type == fixesEvent + XFixesSelectionNotify) {
                // A None owner means the selection was given up, not that a drag began, so it is
                // not reported.
                if (reinterpret_cast<XFixesSelectionNotifyEvent&>(next).owner != None) emit dragStarted();
                continue;
            }
            XGenericEventCookie& cookie = next.xcookie;
            // Events of other extensions, or whose data cannot be fetched, are skipped;
            // XFreeEventData is reached only after a successful fetch.
            if (cookie.type != GenericEvent || cookie.extension != opcode || !XGetEventData(display, &cookie)) continue;
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
                if (auto held = modifiers.keyChanged(raw->detail, cookie.evtype == XI_RawKeyPress)) {
                    if (lockOtherThanNumLockOn(display, numLockMask)) *held |= lockOn;
                    emit modifiersChanged(*held, quint32(raw->time));
                }
            } else if (cookie.evtype == XI_RawButtonRelease && raw->detail == 1) {
                emit leftButtonReleased(innermostWindowUnderPointer(display, root));
            }
            XFreeEventData(display, &cookie);
        }
        // With no timeout, the loop waits until X sends something or stop writes to the pipe.
        if (VideoCore::retryingOnInterrupt([&] { return poll(watched, 2, -1); }) < 0) break;
        if (watched[1].revents) break;
        // A broken connection ends the thread rather than spinning on an error that poll keeps
        // reporting.
        if (watched[0].revents & (POLLERR | POLLHUP)) break;
    }
    XCloseDisplay(display);
}

bool x11CompositorRunning() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Under EWMH, a compositing manager owns the _NET_WM_CM_S<n> selection of screen n; for
    // example, screen 0 gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const bool running = XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
    XCloseDisplay(display);
    return running;
}

} // namespace TamsioMac
