#pragma once

#include "TamsioMac/App/DelayScheduler.h"

#include <QList>
#include <QObject>

namespace TamsioMac {

// What the close rule needs to know of one top-level window.
struct WindowFacts {
    const void* window = nullptr;
    // A floating panel, a pop-up or a tool window: never a standard window.
    bool isPanel = false;
    bool isVisible = false;
    bool hasTitleBar = true;
};

// The desktop side of the app's lifetime, given by the scenes.
class AppLifetime {
public:
    virtual ~AppLifetime() = default;
    virtual QList<WindowFacts> windows() const = 0;
    // A tray icon can be shown: only then may the app run without a window.
    virtual bool isSystemTrayAvailable() const = 0;
    virtual void quit() = 0;
    // Shows the main window again (made anew if needed) and brings it to the front.
    virtual void showMainWindow() = 0;
};

// Decides what happens when the last standard window closes and when the app is opened again.
// A regular app has windows; an accessory one runs from its tray icon alone.
class TamsioAppDelegate final : public QObject {
    Q_OBJECT
    Q_PROPERTY(ActivationPolicy activationPolicy READ activationPolicy NOTIFY activationPolicyChanged)

public:
    enum class ActivationPolicy { regular, accessory };
    Q_ENUM(ActivationPolicy)

    // How long after a close the remaining windows are looked at: a window that replaces the
    // closed one has appeared by then.
    static constexpr std::chrono::milliseconds closeCheckDelay{80};

    TamsioAppDelegate(AppLifetime& lifetime, DelayScheduler& scheduler, QObject* parent = nullptr);

    ActivationPolicy activationPolicy() const { return policy_; }

    // A window is about to close. Panels and windows without a title bar are let go.
    void windowWillClose(const WindowFacts& closed);
    // The main or settings window appeared.
    void windowAppeared();
    // A second launch or the tray asks for the app: the main window comes back.
    void handleReopen();

signals:
    void activationPolicyChanged();

private:
    void handleStandardWindowClosed(const void* closedWindow);
    void setActivationPolicy(ActivationPolicy policy);

    AppLifetime& lifetime_;
    DelayScheduler& scheduler_;
    ActivationPolicy policy_ = ActivationPolicy::regular;
};

} // namespace TamsioMac
