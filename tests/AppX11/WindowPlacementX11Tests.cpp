// The app's windows and sheets on a real 1440 x 900 screen stay inside its available area: the
// main and settings windows when they are shown again where they were left hanging off the foot,
// and the MCP set-up sheet when its manual set-up unfolds and the sheet grows.
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/MainWindow.h"
#include "TamsioMac/Views/MainWorkspaceView.h"
#include "TamsioMac/Views/SettingsWindow.h"
#include "TamsioMac/Views/TamsioMacApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

using namespace TamsioMac;

// Each test gets a fresh app built on fake services and a manually driven scheduler, after
// preferences are cleared; without DISPLAY every test is skipped before anything is built.
class WindowPlacementX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
        TamsioTest::clearedPreferences();
        app = std::make_unique<TamsioMacApp>(fakes.services(), clock);
    }

    // Qt's available geometry leaves out the areas the window manager reserves, such as panels, so
    // a window counted as inside also clears them.
    static QRect available(const QWidget& window) { return window.screen()->availableGeometry(); }

    // Ten rounds of event processing with 20 ms waits, about 200 ms in all, give the X server and
    // window manager time to apply moves and maps before geometry is read.
    static void settle() {
        for (int round = 0; round < 10; ++round) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
    }

    // The frame geometry includes the title bar and borders, so a decorated edge hanging off the
    // screen also fails.
    static void expectInside(const QWidget& window, const char* name) {
        EXPECT_TRUE(available(window).contains(window.frameGeometry()))
            << name << " at " << window.frameGeometry().y() << "+" << window.frameGeometry().height() << " on a screen "
            << available(window).height() << " high";
    }

    TamsioTest::FakeServices fakes;
    TamsioTest::ManualScheduler clock;
    // Declared last, so it is destroyed before the fakes and the scheduler it was built from.
    std::unique_ptr<TamsioMacApp> app;
};

TEST_F(WindowPlacementX11, AWindowLeftOffTheFootComesBackInsideTheScreen) {
    const struct {
        const char* name;
        std::function<QWidget*(TamsioMacApp&)> window;
        std::function<void(TamsioMacApp&)> show;
    } windows[] = {
        {"settings window", [](TamsioMacApp& a) -> QWidget* { return a.settingsWindow(); },
         [](TamsioMacApp& a) { a.showSettingsWindow(); }},
        {"main window", [](TamsioMacApp& a) -> QWidget* { return a.mainWindow(); },
         [](TamsioMacApp& a) { a.showMainWindow(); }},
    };
    for (const auto& row : windows) {
        QWidget* window = row.window(*app);
        row.show(*app);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << row.name;
        // Where the settings window was seen: 640 high from y = 275 on a 900 high screen.
        window->move(310, 275);
        settle();
        // The window is closed and shown again, so the second show has to place it from where it
        // was left.
        window->close();
        settle();
        row.show(*app);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << row.name;
        settle();
        expectInside(*window, row.name);
        // Only a vertical correction is expected; a window pushed sideways fails here even when it
        // ends up inside.
        EXPECT_EQ(window->x(), 310) << row.name << " moved across for nothing";
    }
}

TEST_F(WindowPlacementX11, TheSetUpSheetStaysInsideTheScreenWhenItsManualSetUpUnfolds) {
    MainWindow* main = app->mainWindow();
    app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->move(280, 300);
    settle();
    app->state().setActiveSheet(ActiveMacSheet::mcpSetup());
    QDialog* sheet = main->workspace()->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    settle();
    expectInside(*sheet, "folded sheet");
    // Kept so the growth check below proves the sheet really got taller before its second
    // placement check.
    const int foldedHeight = sheet->height();

    auto* unfold = sheet->findChild<KitButton*>(QStringLiteral("advancedManual"));
    ASSERT_NE(unfold, nullptr);
    QTest::mouseClick(unfold, Qt::LeftButton);
    settle();
    EXPECT_GT(sheet->height(), foldedHeight);
    expectInside(*sheet, "unfolded sheet");
    sheet->reject();
    settle();
}

} // namespace
