/*
 * Puts the app together from one shared MacAppState, the delegate that decides closing and
 * reopening, the main and settings windows, the menus, the optional tray icon with its popover,
 * and the palette. The constructor builds these in order and hooks appearance changes. The
 * destructor unhooks the colour-scheme watch and the event filter before deleting the windows it
 * created without parents. An app-wide event filter reports each top-level window's close, and
 * each showing of the two main windows, to the delegate. The delegate calls back through the
 * AppLifetime methods windows, isSystemTrayAvailable, quit and showMainWindow.
 */
#include "TamsioMac/Views/TamsioMacApp.h"

#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Services/GlobalTriggers.h"
#include "TamsioMac/Views/AppPalette.h"
#include "TamsioMac/Views/MainWindow.h"
#include "TamsioMac/Views/MainWorkspaceView.h"
#include "TamsioMac/Views/Settings/MCPSetupViews.h"
#include "TamsioMac/Views/SettingsWindow.h"
#include "TamsioMac/Views/TraySymbol.h"
#include "TamsioMac/Views/VideoCompareSheet.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QWindow>

namespace TamsioMac {
namespace {

// A window counts as a panel when its type is one of the transient kinds: tool, popup, tooltip,
// splash screen or drawer.
bool isPanel(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           type == Qt::Drawer;
}

// A snapshot for the delegate with four parts: the widget, whether it is a panel, whether it is
// visible, and whether it has a frame, meaning FramelessWindowHint is not set.
WindowFacts factsOf(const QWidget& window) {
    return {&window, isPanel(window), window.isVisible(), !window.windowFlags().testFlag(Qt::FramelessWindowHint)};
}

// The item's text is the localized string for key, and its object name lets it be found later. The
// default empty sequence leaves the item without a shortcut.
QAction* addCommand(QMenu* menu, const char* key, const char* objectName, QKeySequence shortcut = {}) {
    QAction* action = menu->addAction(localized(QString::fromLatin1(key)));
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

TamsioMacApp::TamsioMacApp(MacAppServices services, DelayScheduler& scheduler, QObject* parent)
    : QObject(parent),
      state_(std::make_unique<MacAppState>(std::move(services))),
      delegate_(std::make_unique<TamsioAppDelegate>(static_cast<AppLifetime&>(*this), scheduler)) {
    // The delegate decides when the app ends, not Qt's last-window rule.
    QApplication::setQuitOnLastWindowClosed(false);
    // The filter sees the events of every object in the app; eventFilter narrows them to top-level
    // windows.
    qApp->installEventFilter(this);

    // Neither window has a parent; the destructor deletes both.
    mainWindow_ = new MainWindow(*state_);
    settingsWindow_ = new SettingsWindow(*state_, scheduler);
    keepInsideAvailableArea(*mainWindow_);
    keepInsideAvailableArea(*settingsWindow_);
    connect(mainWindow_, &MainWindow::settingsRequested, this, &TamsioMacApp::showSettingsWindow);
    // The workspace asks this factory for a sheet's contents. A compare preview gets a
    // VideoCompareSheet, an MCP setup gets an MCPSetupSheet that shares the settings window's
    // actions, and any other sheet gets null. The lambda reads settingsWindow_, which is created
    // above.
    mainWindow_->workspace()->setSheetContentFactory([this, &scheduler](const ActiveMacSheet& sheet, QWidget* parent) -> QWidget* {
        if (const auto* preview = sheet.as<ActiveMacSheet::ComparePreview>()) return new VideoCompareSheet(*preview, parent);
        if (sheet.as<ActiveMacSheet::MCPSetup>()) return new MCPSetupSheet(*state_, settingsWindow_->actions(), scheduler, parent);
        return nullptr;
    });
    buildMenus();
    buildTrayIcon();
    // Applied once now, so the first showing has the chosen palette, and again on each mode
    // change.
    applyAppearance();
    connect(state_.get(), &MacAppState::appearanceModeChanged, this, &TamsioMacApp::applyAppearance);
    // The desktop switching between light and dark recolours a "System" app while it runs.
    state_->services().colorScheme->watch([this] { applyAppearance(); });
}

TamsioMacApp::~TamsioMacApp() {
    // An empty callback replaces the watch, so the colour scheme no longer calls into this object
    // once it is gone.
    state_->services().colorScheme->watch({});
    qApp->removeEventFilter(this);
    // The popover has no parent. popover_ is a QPointer, so this is a no-op when there is no
    // popover.
    delete popover_;
    delete settingsWindow_;
    delete mainWindow_;
}

void TamsioMacApp::buildMenus() {
    // The menus live on the main window's menu bar.
    QMenuBar* bar = mainWindow_->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    connect(addCommand(file, "cmd.open_media", "openMediaAction", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, state_.get(), &MacAppState::pickFilesInteractively);
    connect(addCommand(file, "cmd.open_folder", "openFolderAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, state_.get(), &MacAppState::pickFolderInteractively);
    file->addSeparator();
    connect(addCommand(file, "toolbar.settings", "settingsAction", QKeySequence(Qt::CTRL | Qt::Key_Comma)),
            &QAction::triggered, this, &TamsioMacApp::showSettingsWindow);
    connect(addCommand(file, "menubar.quit", "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered,
            this, [this] { quit(); });

    QMenu* app = bar->addMenu(localized(u"Tamsio"));
    app->setObjectName(QStringLiteral("appMenu"));
    connect(addCommand(app, "dropzone.toggle_btn", "toggleDropShelfAction",
                       QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)),
            &QAction::triggered, this, &TamsioMacApp::toggleDropShelf);
    app->addSeparator();
    connect(addCommand(app, "action.try_sample_video", "sampleVideoAction"), &QAction::triggered, state_.get(),
            &MacAppState::runSampleVideoDemo);
    connect(addCommand(app, "action.try_sample_image", "sampleImageAction"), &QAction::triggered, state_.get(),
            &MacAppState::runSampleScreenshotDemo);
    connect(addCommand(app, "action.try_sample_pdf", "samplePDFAction"), &QAction::triggered, state_.get(),
            &MacAppState::runSamplePDFDemo);
    app->addSeparator();
    connect(addCommand(app, "action.clear_completed", "clearCompletedAction", QKeySequence(Qt::CTRL | Qt::Key_K)),
            &QAction::triggered, state_.get(), &MacAppState::clearCompleted);
}

void TamsioMacApp::buildTrayIcon() {
    // Without a system tray there is no icon and no popover. trayIcon_ stays null, so
    // isSystemTrayAvailable reports false, and showPopover and watchDesktop do nothing.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setObjectName(QStringLiteral("trayIcon"));
    // Parented to the main window, so the menu is deleted with it.
    auto* menu = new QMenu(mainWindow_);
    connect(menu->addAction(localized(u"menubar.open_workspace")), &QAction::triggered, this,
            [this] { delegate_->handleReopen(); });
    connect(menu->addAction(localized(u"menubar.quit")), &QAction::triggered, this, [this] { quit(); });
    trayIcon_->setContextMenu(menu);
    // Each popover action routes back into this object: reopen through the delegate, then
    // settings, drop shelf and quit.
    popover_ = new MenuBarPopoverView(
        *state_, MenuBarPopoverActions::forState(
                     *state_, [this] { delegate_->handleReopen(); }, [this] { showSettingsWindow(); },
                     [this] { toggleDropShelf(); }, [this] { quit(); }));
    // Only Trigger, the plain click, toggles the popover; every other activation reason does
    // nothing here.
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) showPopover();
    });
    // The icon follows the queue. It is redrawn whenever processing starts or stops, and once now
    // for the starting state.
    connect(state_.get(), &MacAppState::isProcessingQueueChanged, this, &TamsioMacApp::updateTrayIcon);
    updateTrayIcon();
    trayIcon_->show();
}

void TamsioMacApp::updateTrayIcon() {
    const bool processing = state_->isProcessingQueue();
    trayIcon_->setIcon(traySymbolIcon(processing));
    trayIcon_->setToolTip(processing ? QStringLiteral("Tamsio …") : QStringLiteral("Tamsio"));
}

void TamsioMacApp::applyAppearance() {
    applyAppPalette(state_->appearanceMode(), *state_->services().colorScheme);
}

void TamsioMacApp::showMainWindow() {
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void TamsioMacApp::showPopover() {
    // popover_ is guarded, so this also covers a popover that has been deleted.
    if (!popover_) return;
    if (popover_->isVisible())
        popover_->close();
    else
        popover_->popUp(trayIcon_ ? trayIcon_->geometry() : QRect());
}

void TamsioMacApp::watchDesktop(GlobalTriggers* triggers) {
    // Both a trigger source and a popover are needed.
    if (!triggers || !popover_) return;
    popover_->setDesktopWatched(true);
    connect(triggers, &GlobalTriggers::dragStarted, popover_, &MenuBarPopoverView::dragStartedOnDesktop);
    // A click on the tray icon is the icon's own: it closes the popover when it is open.
    connect(triggers, &GlobalTriggers::leftButtonReleased, popover_, [this](quint64 window) {
        // The release counts as on the popover when the window id reported by the trigger matches
        // the popover's native window.
        const bool onPopover = popover_->windowHandle() && popover_->windowHandle()->winId() == window;
        // The pointer's position when the signal is handled, tested against the icon's rectangle
        // on screen.
        const bool onIcon = trayIcon_ && trayIcon_->geometry().contains(QCursor::pos());
        // Passes true only for a release outside both the popover and the tray icon.
        popover_->leftButtonReleasedOnDesktop(!onPopover && !onIcon);
    });
}

void TamsioMacApp::showSettingsWindow() {
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void TamsioMacApp::toggleDropShelf() {
    DropShelfControl& shelf = *state_->services().dropShelf;
    if (shelf.isVisible())
        shelf.hide();
    else
        shelf.show(QStringLiteral("button_or_shortcut"));
}

void TamsioMacApp::handleInstanceMessage(const QJsonObject& message) {
    // A missing or non-string "command" gives an empty string, which matches neither branch, so
    // the message is ignored.
    const QString command = message.value(QStringLiteral("command")).toString();
    if (command == QLatin1String("activate")) {
        // Take three "activate" messages in one event-loop turn. The first sets the flag and
        // queues one reopen, and the other two return here. The queued call clears the flag before
        // reopening, so a later message queues a new one.
        if (activationPending_) return;
        activationPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                activationPending_ = false;
                delegate_->handleReopen();
            },
            Qt::QueuedConnection);
    } else if (command == QLatin1String("toggle-shelf")) {
        toggleDropShelf();
    }
}

bool TamsioMacApp::eventFilter(QObject* watched, QEvent* event) {
    // Only close and show events are looked at. Every event passes on to the base filter, which
    // returns false, so nothing is consumed.
    if (event->type() == QEvent::Close || event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            // Every top-level window's close is reported, panels included, with its facts. Only
            // the main and settings windows count as appearing.
            if (event->type() == QEvent::Close)
                delegate_->windowWillClose(factsOf(*widget));
            else if (widget == mainWindow_ || widget == settingsWindow_)
                delegate_->windowAppeared();
        }
    }
    return QObject::eventFilter(watched, event);
}

QList<WindowFacts> TamsioMacApp::windows() const {
    QList<WindowFacts> facts;
    // Every top-level widget is included, hidden ones too.
    for (const QWidget* window : QApplication::topLevelWidgets()) facts.append(factsOf(*window));
    return facts;
}

// True exactly when buildTrayIcon found a tray and made the icon.
bool TamsioMacApp::isSystemTrayAvailable() const { return trayIcon_ != nullptr; }

void TamsioMacApp::quit() {
    // Directly connected listeners run before the event loop is told to exit.
    emit quitRequested();
    QCoreApplication::quit();
}

} // namespace TamsioMac
