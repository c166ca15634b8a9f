/*
 * Drives a TamsioMacApp built from fake services and a hand-stepped scheduler, checking its
 * windows, menu commands, quit timing, single-instance handover through InstanceChannel, tray
 * symbol and appearance handling. SetUp clears the preferences, and then each test builds its app
 * through makeApp or from a copy of fakes_.services() with one member replaced. Timed behaviour is
 * stepped with clock_.advance instead of real waiting. The channel tests use real local sockets
 * under the runtime directory and wait on real threads or signals. TearDown puts the app palette
 * back to the system mode, so a dark or light choice made in one test does not carry into the
 * next.
 */
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/Services/InstanceChannel.h"
#include "TamsioMac/Views/AppPalette.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/TamsioMacApp.h"
#include "TamsioMac/Views/TraySymbol.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThread>

#include <atomic>
#include <latch>
#include <memory>
#include <vector>

using namespace TamsioMac;
using namespace std::chrono_literals;

namespace {

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override { TamsioTest::clearedPreferences(); }
    // The appearance tests change the global palette, so each test ends by applying the system
    // mode with the inactive services' colour scheme.
    void TearDown() override { applyAppPalette(AppAppearanceMode::system, *MacAppServices::inactive().colorScheme); }

    // The app shares fakes_ and clock_ with the fixture, so a test can read the fakes and advance
    // the clock after the app exists.
    std::unique_ptr<TamsioMacApp> makeApp() { return std::make_unique<TamsioMacApp>(fakes_.services(), clock_); }

    TamsioTest::FakeServices fakes_;
    TamsioTest::ManualScheduler clock_;
};

// Looks an action up by object name among the window's children. The result is null when no such
// action exists, which is why callers assert on it before use.
QAction* action(QWidget* window, const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }

TEST_F(ScenesTest, MainWindowSizesTitlesAndCommands) {
    auto app = makeApp();
    MainWindow* main = app->mainWindow();
    EXPECT_EQ(main->objectName(), "main");
    EXPECT_EQ(main->minimumSize(), QSize(780, 520));
    EXPECT_EQ(main->size(), QSize(880, 580));
    EXPECT_EQ(main->windowTitle(), "Tamsio");
    EXPECT_FALSE(app->settingsWindow()->windowTitle().isEmpty());

    struct Command {
        const char* name;
        QKeySequence shortcut;
    };
    // An empty QKeySequence in this table means the command must have no shortcut at all.
    const Command commands[] = {
        {"openMediaAction", QKeySequence("Ctrl+O")},       {"openFolderAction", QKeySequence("Ctrl+Shift+O")},
        {"toggleDropShelfAction", QKeySequence("Ctrl+Alt+D")},
        {"clearCompletedAction", QKeySequence("Ctrl+K")},  {"sampleVideoAction", QKeySequence()},
        {"sampleImageAction", QKeySequence()},             {"samplePDFAction", QKeySequence()},
        {"settingsAction", QKeySequence("Ctrl+,")},        {"quitAction", QKeySequence("Ctrl+Q")},
    };
    for (const auto& command : commands) {
        QAction* found = action(main, command.name);
        ASSERT_TRUE(found) << command.name;
        EXPECT_EQ(found->shortcut(), command.shortcut) << command.name;
        // Any text with a full stop must also contain the single ellipsis character. "Open Files…"
        // passes, while "Open Files..." fails.
        EXPECT_FALSE(found->text().contains('.') && !found->text().contains(u'…')) << found->text().toStdString();
    }
    QStringList menus;
    for (QAction* menu : main->menuBar()->actions()) menus << menu->text();
    // The menu bar must hold exactly these two menus in this order, and the File title must keep
    // its mnemonic ampersand.
    EXPECT_EQ(menus, (QStringList{"&File", "Tamsio"}));
}

// One dialog cannot pick files and folders at once: the File menu has a command for each.
TEST_F(ScenesTest, TheFileMenuOpensFilesOrAFolder) {
    // Records which chooser was asked for and returns no URLs, as a cancelled dialog would, so
    // nothing gets opened.
    struct Panel final : OpenPanelPresenting {
        QList<QUrl> chooseFiles(const QStringList&) override {
            asked << "files";
            return {};
        }
        QList<QUrl> chooseFolder() override {
            asked << "folder";
            return {};
        }
        QStringList asked;
    } panel;
    auto services = fakes_.services();
    services.openPanel = &panel;
    TamsioMacApp app(services, clock_);
    QAction* files = action(app.mainWindow(), "openMediaAction");
    QAction* folder = action(app.mainWindow(), "openFolderAction");
    ASSERT_TRUE(files && folder);
    EXPECT_EQ(files->text(), QStringLiteral("Open Files…"));
    EXPECT_EQ(folder->text(), QStringLiteral("Open Folder…"));
    files->trigger();
    folder->trigger();
    // The two commands reach two different choosers, in the order they were triggered.
    EXPECT_EQ(panel.asked, (QStringList{"files", "folder"}));
}

TEST_F(ScenesTest, DropShelfCommandShowsOrHidesTheShelf) {
    // The fake keeps its own visibility, so the toggle command can decide between show and hide by
    // reading isVisible.
    struct Shelf final : DropShelfControl {
        void configure(DropHandler) override {}
        bool isVisible() const override { return visible; }
        void show(const QString& trigger) override { visible = true, triggers << trigger; }
        void hide() override { visible = false; }
        bool visible = false;
        QStringList triggers;
    } shelf;
    auto services = fakes_.services();
    services.dropShelf = &shelf;
    TamsioMacApp app(std::move(services), clock_);
    action(app.mainWindow(), "toggleDropShelfAction")->trigger();
    EXPECT_TRUE(shelf.visible);
    // Only the show call records the trigger name, so one entry is expected even after two
    // toggles.
    EXPECT_EQ(shelf.triggers, QStringList{"button_or_shortcut"});
    action(app.mainWindow(), "toggleDropShelfAction")->trigger();
    EXPECT_FALSE(shelf.visible);
}

// Offscreen, as on a desktop without a tray, closing the last window ends the app, even with the
// quit-on-close preference off.
TEST_F(ScenesTest, WithoutATrayClosingTheLastWindowQuits) {
    auto app = makeApp();
    // The offscreen platform reports no system tray, so the app creates no tray icon.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(app->trayIcon(), nullptr);
    app->showMainWindow();
    app->showSettingsWindow();
    QSignalSpy quit(app.get(), &TamsioMacApp::quitRequested);

    app->mainWindow()->close();
    // With the settings window still open, 80 ms after closing the main window nothing quits.
    clock_.advance(80ms);
    EXPECT_TRUE(app->settingsWindow()->isVisible());
    EXPECT_EQ(quit.count(), 0);

    app->settingsWindow()->close();
    // The quit is delayed after the last window closes: at 79 ms there is still no signal, and the
    // 80th millisecond brings exactly one.
    clock_.advance(79ms);
    EXPECT_EQ(quit.count(), 0);
    clock_.advance(1ms);
    EXPECT_EQ(quit.count(), 1);
    // Quitting without a tray leaves the activation policy regular.
    EXPECT_EQ(app->delegate().activationPolicy(), TamsioAppDelegate::ActivationPolicy::regular);
}

TEST_F(ScenesTest, ASecondLaunchBringsTheMainWindowBack) {
    // The socket path lives under the runtime directory, and each test uses its own name so the
    // tests do not collide.
    const QString name = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath("handover");
    InstanceChannel first(name);
    ASSERT_TRUE(first.listen());
    InstanceChannel second(name);
    // The failed listen first probes the name. That probe reaches the first channel as a message,
    // which is why three arrivals are counted below.
    EXPECT_FALSE(second.listen()); // the first answers, so the name stays taken

    auto app = makeApp();
    // The test owns the listening channel, so it wires the message signal to the app by hand.
    QObject::connect(&first, &InstanceChannel::messageReceived, app.get(), &TamsioMacApp::handleInstanceMessage);
    EXPECT_FALSE(app->mainWindow()->isVisible());
    QSignalSpy received(&first, &InstanceChannel::messageReceived);
    // Each send uses a short-lived channel of its own. "toggle-everything" is a command the app
    // does not know.
    ASSERT_TRUE(InstanceChannel(name).sendToRunningInstance({{"command", "toggle-everything"}}));
    ASSERT_TRUE(InstanceChannel(name).sendToRunningInstance({{"command", "activate"}}));
    // The probe of the second listen and the unknown command change nothing; "activate" does.
    for (int polls = 0; polls < 100 && !app->mainWindow()->isVisible(); ++polls) received.wait(50);
    // The loop above waits up to 100 times 50 ms for the window to appear, and stops as soon as it
    // does.
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(received.count(), 3);
}

TEST_F(ScenesTest, AStaleSocketIsTakenOver) {
    const QString name = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath("stale");
    {
        InstanceChannel crashed(name);
        ASSERT_TRUE(crashed.listen());
    } // a crash leaves the file behind; a clean exit removes it, so plant one
    QFile(name).open(QIODevice::WriteOnly);
    InstanceChannel next(name);
    // Nothing answers on the stale path, so the send fails within its 200 timeout and the next
    // listen is allowed to take the name over.
    EXPECT_FALSE(next.sendToRunningInstance({{"command", "activate"}}, 200));
    EXPECT_TRUE(next.listen());
}

// Launches started together each find no instance running; only one of them may become it.
TEST_F(ScenesTest, LaunchesAtTheSameMomentLeaveOneInstanceTheOthersHandOver) {
    // Three threads race for one name in each of ten rounds. Every round has its own name, so a
    // listener left from an earlier round cannot answer.
    constexpr int launches = 3;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const QString name = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                                 .filePath(QStringLiteral("together-%1").arg(round));
        // start releases all three threads into handOverOrListen together. decided keeps the
        // thread that listens alive until the others have tried to hand over to it.
        std::latch start(launches);
        std::latch decided(launches);
        std::atomic<int> handedOver = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < launches; ++i) {
            threads.emplace_back(QThread::create([&] {
                InstanceChannel channel(name);
                start.arrive_and_wait();
                if (channel.handOverOrListen({{"command", "activate"}})) ++handedOver;
                decided.arrive_and_wait(); // the one listening stays until every launch has decided
            }));
            threads.back()->start();
        }
        // Each thread gets up to 20 000 ms, so a deadlock fails the test instead of hanging it.
        for (auto& thread : threads) ASSERT_TRUE(thread->wait(20'000));
        // handOverOrListen returns true when the message was handed over, so 3 launches must give
        // exactly 2 handovers and one listener.
        EXPECT_EQ(handedOver, launches - 1);
    }
}

// A flood of activations (one line each from a stranger on the socket, or many launches) brings
// the window back once per turn of the event loop, not once per line.
TEST_F(ScenesTest, ActivationsArrivingInOneTurnShowTheWindowOnce) {
    auto app = makeApp();
    // Counts z-order changes on the main window as raises. Returning false lets the event reach
    // the window unchanged.
    struct RaiseCounter : QObject {
        int raised = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ZOrderChange) ++raised;
            return false;
        }
    } counter;
    app->mainWindow()->installEventFilter(&counter);

    // Ten thousand activations in one turn only queue work; the window is raised once, when the
    // event loop runs.
    for (int line = 0; line < 10'000; ++line) app->handleInstanceMessage({{"command", "activate"}});
    EXPECT_EQ(counter.raised, 0) << "nothing happens before the event loop turns";
    QApplication::processEvents();
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(counter.raised, 1);

    app->handleInstanceMessage({{"command", "activate"}});
    QApplication::processEvents();
    // After that turn the coalescing resets, so a single later activation raises the window again.
    EXPECT_EQ(counter.raised, 2) << "a later activation is handled again";
}

TEST_F(ScenesTest, TraySymbolFollowsTheQueue) {
    EXPECT_EQ(traySymbolName(false), "arrow.down.right.and.arrow.up.left");
    EXPECT_EQ(traySymbolName(true), "arrow.triangle.2.circlepath");
    EXPECT_FALSE(traySymbolIcon(true).isNull());
    // Both icons are rendered at 32 pixels so the busy and idle pictures can be compared as
    // images.
    const QImage idle = traySymbolIcon(false).pixmap(32).toImage();
    const QImage busy = traySymbolIcon(true).pixmap(32).toImage();
    EXPECT_NE(idle, busy);
}

TEST_F(ScenesTest, AppearanceSettingRecoloursEveryWindow) {
    auto app = makeApp();
    app->state().setAppearanceMode(AppAppearanceMode::dark);
    // Posted events are delivered before the colours are read, so any queued recolouring has been
    // applied.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app->mainWindow()->palette().color(QPalette::Window), MacTheme::canvas(ThemeAppearance::dark));
    EXPECT_EQ(app->settingsWindow()->palette().color(QPalette::Window), MacTheme::canvas(ThemeAppearance::dark));
    app->state().setAppearanceMode(AppAppearanceMode::light);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app->mainWindow()->palette().color(QPalette::Window), MacTheme::canvas(ThemeAppearance::light));
}

} // namespace

namespace {

// Back from dark to the desktop's own: the painted controls and the widgets' palette agree again.
TEST_F(ScenesTest, SystemAppearanceAfterDarkIsTheDesktopsOwnEverywhere) {
    auto app = makeApp();
    // The expected appearance is worked out from the same fake colour scheme the app reads.
    const ThemeAppearance desktop = systemAppearance(fakes_.colorScheme);
    app->state().setAppearanceMode(AppAppearanceMode::dark);
    app->state().setAppearanceMode(AppAppearanceMode::system);
    QCoreApplication::sendPostedEvents();
    // Both the painted controls' palette and the window palette must return to the desktop's
    // appearance after dark.
    EXPECT_EQ(KitPalette::current().appearance, desktop);
    EXPECT_EQ(app->mainWindow()->palette().color(QPalette::Window), MacTheme::canvas(desktop));
}

} // namespace

namespace {

// The desktop switching between light and dark while the app runs recolours a "System" app, its
// windows and its painted controls alike; a light or dark choice stays as chosen, and a desktop
// with no preference leaves the theme's own.
TEST_F(ScenesTest, SystemAppearanceFollowsTheDesktopWhileTheAppRuns) {
    auto app = makeApp();
    // When the desktop gives no preference, the fallback is the appearance worked out from the
    // inactive services' colour scheme.
    const ThemeAppearance theme = systemAppearance(*MacAppServices::inactive().colorScheme);
    const struct {
        const char* name;
        AppAppearanceMode mode;
        std::optional<ThemeAppearance> desktop;
        ThemeAppearance shown;
    } rows[] = {
        {"system, the desktop turns dark", AppAppearanceMode::system, ThemeAppearance::dark, ThemeAppearance::dark},
        {"system, the desktop turns light", AppAppearanceMode::system, ThemeAppearance::light, ThemeAppearance::light},
        {"system, the desktop turns dark again", AppAppearanceMode::system, ThemeAppearance::dark, ThemeAppearance::dark},
        {"system, the desktop drops its preference", AppAppearanceMode::system, std::nullopt, theme},
        {"light chosen, the desktop turns dark", AppAppearanceMode::light, ThemeAppearance::dark, ThemeAppearance::light},
        {"dark chosen, the desktop turns light", AppAppearanceMode::dark, ThemeAppearance::light, ThemeAppearance::dark},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The mode is set before the desktop changes, and the rows run in order. Each row
        // therefore starts from the state the one before it left.
        app->state().setAppearanceMode(row.mode);
        fakes_.colorScheme.prefer(row.desktop);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(KitPalette::current().appearance, row.shown);
        EXPECT_EQ(app->mainWindow()->palette().color(QPalette::Window), MacTheme::canvas(row.shown));
        // The settings window must be recoloured along with the main window.
        EXPECT_EQ(app->settingsWindow()->palette().color(QPalette::Window), MacTheme::canvas(row.shown));
    }
}

} // namespace
