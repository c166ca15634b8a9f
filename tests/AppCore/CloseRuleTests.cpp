/*
 * Drives TamsioAppDelegate's close rule through a fake AppLifetime and a ManualScheduler. A window
 * close schedules a check, and advancing the clock runs it. Each test then reads how often quit
 * was asked and which activation policy the delegate reports. Preferences are cleared before every
 * test. With cleared preferences and a tray, closing the last window switches to accessory instead
 * of quitting; the reopen test relies on that.
 */
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/TamsioAppDelegate.h"

#include <gtest/gtest.h>

using namespace TamsioMac;
using namespace std::chrono_literals;
using Policy = TamsioAppDelegate::ActivationPolicy;

namespace {

// Counts quit and show-main-window requests instead of acting on them; windows() returns `open`,
// which the tests edit directly.
struct FakeLifetime final : AppLifetime {
    QList<WindowFacts> windows() const override { return open; }
    bool isSystemTrayAvailable() const override { return trayAvailable; }
    void quit() override { ++quits; }
    void showMainWindow() override { ++mainWindowShown; }

    QList<WindowFacts> open;
    bool trayAvailable = true;
    int quits = 0;
    int mainWindowShown = 0;
};

// Only the addresses of these ints serve as window identities; their values play no part.
const int mainWindow = 1, settingsWindow = 2, resultCard = 3;

class CloseRuleTest : public ::testing::Test {
protected:
    void SetUp() override { TamsioTest::clearedPreferences(); }

    // The value is synced before any close is checked, so the delegate reads the new setting.
    void setQuitOnClose(bool quit) {
        auto preferences = openPreferences();
        preferences->setValue(PreferenceKey::quitOnCloseMain, quit);
        preferences->sync();
    }
    // Closes `window`: it leaves the list, as it has by the time the check runs.
    void close(const void* window, bool isPanel = false) {
        // The window is removed before windowWillClose so the later check no longer counts it.
        lifetime_.open.removeIf([window](const WindowFacts& w) { return w.window == window; });
        delegate_.windowWillClose({window, isPanel, true, !isPanel});
    }

    FakeLifetime lifetime_;
    TamsioTest::ManualScheduler clock_;
    // Declared after lifetime_ and clock_, so both exist before the delegate is built with
    // references to them.
    TamsioAppDelegate delegate_{lifetime_, clock_};
};

TEST_F(CloseRuleTest, AnotherStandardWindowKeepsTheAppAsItIs) {
    setQuitOnClose(true);
    lifetime_.open = {{&mainWindow, false, true, true}, {&settingsWindow, false, true, true}};
    close(&mainWindow);
    // The settings window is still open, so even a full second later nothing quits and the policy
    // stays regular.
    clock_.advance(1s);
    EXPECT_EQ(lifetime_.quits, 0);
    EXPECT_EQ(delegate_.activationPolicy(), Policy::regular);

    close(&settingsWindow); // now the last one
    clock_.advance(80ms);
    EXPECT_EQ(lifetime_.quits, 1);
}

TEST_F(CloseRuleTest, PanelsHiddenWindowsAndWindowsWithoutATitleBarDoNotCount) {
    setQuitOnClose(true);
    lifetime_.open = {{&mainWindow, false, true, true},
                      {&resultCard, true, true, false},
                      {&settingsWindow, false, false, true}};
    // A panel closing schedules no check at all.
    close(&resultCard, true); // a panel closing starts nothing
    EXPECT_EQ(clock_.pending(), 0u);
    // The card is put back as a still-open panel. When main then closes, only the panel and the
    // hidden settings window remain, neither counts, and the app quits.
    lifetime_.open.append({&resultCard, true, true, false});
    close(&mainWindow);
    clock_.advance(80ms);
    EXPECT_EQ(lifetime_.quits, 1);
}

TEST_F(CloseRuleTest, TheCheckRunsEightyMillisecondsAfterTheClose) {
    struct Case {
        bool quitOnClose;
        bool tray;
        int quits;
        Policy policy;
    };
    const Case cases[] = {
        {true, true, 1, Policy::regular},
        {false, true, 0, Policy::accessory},
        // Without a tray nobody could reach a windowless app again.
        {false, false, 1, Policy::regular},
        {true, false, 1, Policy::regular},
    };
    // Each row builds its own lifetime, clock and delegate so no scheduled check carries over;
    // only the preference is shared and rewritten per row.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quitOnClose " << c.quitOnClose << " tray " << c.tray);
        setQuitOnClose(c.quitOnClose);
        FakeLifetime lifetime;
        lifetime.trayAvailable = c.tray;
        TamsioTest::ManualScheduler clock;
        TamsioAppDelegate delegate(lifetime, clock);
        delegate.windowWillClose({&mainWindow, false, true, true});
        // At 79 ms nothing has happened; the 80th millisecond runs the check.
        clock.advance(79ms);
        EXPECT_EQ(lifetime.quits, 0);
        EXPECT_EQ(delegate.activationPolicy(), Policy::regular);
        clock.advance(1ms);
        EXPECT_EQ(lifetime.quits, c.quits);
        EXPECT_EQ(delegate.activationPolicy(), c.policy);
    }
}

TEST_F(CloseRuleTest, ADelegateGoneBeforeTheCheckDoesNothing) {
    setQuitOnClose(true);
    auto delegate = std::make_unique<TamsioAppDelegate>(lifetime_, clock_);
    delegate->windowWillClose({&mainWindow, false, true, true});
    // The delegate is destroyed while its check is still scheduled; running the clock afterwards
    // must neither quit nor touch it.
    delegate.reset();
    clock_.advance(1s);
    EXPECT_EQ(lifetime_.quits, 0);
}

TEST_F(CloseRuleTest, ReopenBringsTheMainWindowBackAndTheAppOutOfTheTray) {
    close(&mainWindow);
    clock_.advance(80ms);
    ASSERT_EQ(delegate_.activationPolicy(), Policy::accessory);
    // Reopen returns the policy to regular and shows the main window. With another window open it
    // still shows main again, so mainWindowShown reaches 2.
    delegate_.handleReopen();
    EXPECT_EQ(delegate_.activationPolicy(), Policy::regular);
    EXPECT_EQ(lifetime_.mainWindowShown, 1);

    lifetime_.open = {{&settingsWindow, false, true, true}};
    delegate_.handleReopen();
    EXPECT_EQ(lifetime_.mainWindowShown, 2);
}

} // namespace
