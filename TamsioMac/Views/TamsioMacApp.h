#pragma once

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/TamsioAppDelegate.h"
#include "TamsioMac/Views/MainWindow.h"
#include "TamsioMac/Views/MenuBarPopoverView.h"
#include "TamsioMac/Views/SettingsWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSystemTrayIcon;

namespace TamsioMac {

class GlobalTriggers;

// The app's scenes: the main window, the settings window and the tray item, all showing the one
// state, with the delegate's rules for closing and reopening.
class TamsioMacApp final : public QObject, private AppLifetime {
    Q_OBJECT

public:
    TamsioMacApp(MacAppServices services, DelayScheduler& scheduler, QObject* parent = nullptr);
    ~TamsioMacApp() override;

    MacAppState& state() { return *state_; }
    TamsioAppDelegate& delegate() { return *delegate_; }
    MainWindow* mainWindow() const { return mainWindow_; }
    SettingsWindow* settingsWindow() const { return settingsWindow_; }
    // None where the desktop has no tray.
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }
    // The tray icon's popover; none where the desktop has no tray.
    MenuBarPopoverView* popover() const { return popover_; }
    // Opens the popover at the tray icon, or at the pointer when the icon's place is unknown; closes
    // it when it is open.
    void showPopover();
    // Lets the popover hear of clicks and drags anywhere on the desktop from `triggers` (none where
    // the session offers no such watch).
    void watchDesktop(GlobalTriggers* triggers);

    void showSettingsWindow();
    void toggleDropShelf();
    // A message from a second launch. Activations wait for the next turn of the event loop, and
    // any number of them that arrive meanwhile bring the window back once: each showing goes
    // through the window manager, and a flood of them would hold up the window for seconds.
    void handleInstanceMessage(const QJsonObject& message);

    // AppLifetime
    void showMainWindow() override;

signals:
    // The app is about to end (the Quit command or the close rule).
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<WindowFacts> windows() const override;
    bool isSystemTrayAvailable() const override;
    void quit() override;

    void buildMenus();
    void buildTrayIcon();
    void updateTrayIcon();
    void applyAppearance();

    std::unique_ptr<MacAppState> state_;
    std::unique_ptr<TamsioAppDelegate> delegate_;
    QPointer<MainWindow> mainWindow_;
    QPointer<SettingsWindow> settingsWindow_;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QPointer<MenuBarPopoverView> popover_;
    bool activationPending_ = false;
};

} // namespace TamsioMac
