/*
 * Tests the menu bar popover against a real MacAppState built on fake services. Each
 * MenuBarPopoverActions entry is replaced by a lambda that appends to calls or drops. Tests change
 * the state and run pending events before reading widget visibility, text and properties, or press
 * controls by mouse, key or accessibility action and check both the calls recorded and the state
 * left behind. The switch lambdas forward to the state only while obeySwitches is set, which lets
 * a test model an operation that declines. The desktop-watch methods are called by hand to stand
 * in for global mouse reports.
 */
#include "AppSupport/AccessiblePress.h"
#include "AppSupport/FakeServices.h"
#include "AppSupport/TaskItems.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/MenuBarPopoverView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QTest>

namespace {

using namespace TamsioMac;
using Status = CompressionTaskItem::Status;

using TamsioTest::namedItem;

// The popover on its own state, its controls recorded in place of the app's windows and the
// state's intake and automation operations.
class MenuBarPopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        TamsioTest::clearedPreferences();
        state = std::make_unique<MacAppState>(fakes.services());
        MenuBarPopoverActions actions;
        actions.enqueueDroppedURLs = [this](const QList<QUrl>& urls) { drops.append(urls); };
        actions.pickFiles = [this] { calls << "pickFiles"; };
        actions.pickFolder = [this] { calls << "pickFolder"; };
        actions.openMainWindow = [this] { calls << "openMainWindow"; };
        actions.openSettings = [this] { calls << "openSettings"; };
        actions.toggleDropShelf = [this] { calls << "toggleDropShelf"; };
        actions.quit = [this] { calls << "quit"; };
        // QString::arg formats the bool as 1 or 0. The state changes only while obeySwitches
        // holds, so clearing the flag models an operation that refuses.
        actions.setScreenRecordingAutoShrinkEnabled = [this](bool on) {
            calls << QStringLiteral("screen %1").arg(on);
            if (obeySwitches) state->setIsScreenRecordingAutoShrinkEnabled(on);
        };
        actions.setClipboardAutoMonitorEnabled = [this](bool on) {
            calls << QStringLiteral("clipboard %1").arg(on);
            if (obeySwitches) state->setIsClipboardAutoMonitorEnabled(on);
        };
        // The actions are moved into the view. Showing it and running events lays it out, so
        // visibility checks mean something from the first test line.
        popover = std::make_unique<MenuBarPopoverView>(*state, std::move(actions));
        popover->show();
        QApplication::processEvents();
    }

    template <typename T = QAbstractButton>
    T* find(const QString& name) const {
        return popover->findChild<T*>(name);
    }

    // Collects the file names of visible recent rows in the order findChildren returns the rows.
    // Hidden spare rows are skipped.
    QStringList visibleRowNames() const {
        QStringList names;
        for (auto* row : popover->findChildren<PopoverRecentRow*>())
            if (row->isVisible()) names << row->item().fileName;
        return names;
    }

    // Sends an enter and then a drop to the card's centre on every call. The drop is sent even
    // when the enter was refused, so refusal must also hold at drop time.
    void dropOnCard(const QList<QUrl>& urls) {
        QWidget* card = find(QStringLiteral("popoverDropCard"));
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = card->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &drop);
    }

    // Members are destroyed in reverse order. So the popover, built on *state, goes before the
    // state, and the state before the fakes whose services it was given.
    TamsioTest::FakeServices fakes;
    std::unique_ptr<MacAppState> state;
    std::unique_ptr<MenuBarPopoverView> popover;
    QList<QList<QUrl>> drops;
    QStringList calls;
    bool obeySwitches = true;
};

TEST_F(MenuBarPopoverTest, RecentRowsShowTheThreeNewestItemsAndFollowTheirOutputs) {
    EXPECT_FALSE(find<QWidget>(QStringLiteral("popoverRecent"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("popoverQuit"))->isVisible()) << "the footer stays without items";

    QList<CompressionTaskItem> items;
    // Items are listed e to a, and the first three in list order are expected as the newest.
    for (const char* name : {"e.mov", "d.png", "c.pdf", "b.m4a", "a.mov"}) items.append(namedItem(QString::fromLatin1(name)));
    items[1].compressedSizeBytes = 500'000;
    items[1].outputURL = QUrl::fromLocalFile(QStringLiteral("/media/d_small.png"));
    // d.png has an output and a size but is running again, and its row is still expected to show
    // both.
    items[1].status = Status::running(0.5); // queued again after a completion
    state->setItems(items);
    QApplication::processEvents();

    EXPECT_TRUE(find<QWidget>(QStringLiteral("popoverRecent"))->isVisible());
    EXPECT_EQ(visibleRowNames(), (QStringList{"e.mov", "d.png", "c.pdf"}));
    const QList<PopoverRecentRow*> rows = popover->findChildren<PopoverRecentRow*>();
    for (PopoverRecentRow* row : rows) {
        if (!row->isVisible()) continue;
        const bool hasOutput = row->item().fileName == QLatin1String("d.png");
        // Only d.png's row shows the sizes and the copy button, since no other item has an output.
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("recentSizes"))->isVisible(), hasOutput);
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("recentCopyButton"))->isVisible(), hasOutput);
    }

    // Fewer items hide the spare rows; none hides the section.
    state->setItems(items.first(1));
    QApplication::processEvents();
    EXPECT_EQ(visibleRowNames(), QStringList{"e.mov"});
    state->setItems({});
    QApplication::processEvents();
    EXPECT_FALSE(find<QWidget>(QStringLiteral("popoverRecent"))->isVisible());
}

TEST_F(MenuBarPopoverTest, HeaderShowsTheLifetimeSavingFromOneByte) {
    const auto lifetime = [this] { return find<KitPill>(QStringLiteral("popoverLifetime")); };
    struct Case {
        std::int64_t saved;
        std::optional<QString> text;
    };
    // Zero hides the pill. A single byte already shows as "-1 KB" instead of hiding, and
    // 12,300,000 shows as "-12.3 MB".
    const Case cases[] = {{0, std::nullopt}, {1, QStringLiteral("-1 KB")}, {12'300'000, QStringLiteral("-12.3 MB")}};
    for (const Case& c : cases) {
        // Starting from the current stats means only totalBytesSaved changes between cases.
        CumulativeStats stats = state->stats();
        stats.totalBytesSaved = c.saved;
        state->setStats(stats);
        QApplication::processEvents();
        EXPECT_EQ(lifetime()->isVisible(), c.text.has_value()) << c.saved;
        if (c.text) {
            EXPECT_EQ(lifetime()->text(), *c.text);
        }
    }
}

TEST_F(MenuBarPopoverTest, PillsLightTheModeAndTheTenMegabytePillPicksThatSize) {
    // lit reads the "active" dynamic property of quickModePill_0 to quickModePill_2.
    const auto lit = [this] {
        QList<bool> active;
        for (int i = 0; i < 3; ++i)
            active << find(QStringLiteral("quickModePill_%1").arg(i))->property("active").toBool();
        return active;
    };
    EXPECT_EQ(lit(), (QList<bool>{true, false, false}));

    state->setUniversalMode(UniversalVeskMode::targetMB);
    state->setTargetMBPick(MacTargetMBQuickPick::email25);
    QApplication::processEvents();
    // Target mode with email25 lights no pill. So pill 1 stands for the githubDiscord10 pick, not
    // for target mode in general.
    EXPECT_EQ(lit(), (QList<bool>{false, false, false}));

    QTest::mouseClick(find(QStringLiteral("quickModePill_1")), Qt::LeftButton);
    // Clicking pill 1 sets the pick to githubDiscord10 and lights that pill alone.
    EXPECT_EQ(state->targetMBPick(), MacTargetMBQuickPick::githubDiscord10);
    EXPECT_EQ(lit(), (QList<bool>{false, true, false}));

    QTest::mouseClick(find(QStringLiteral("quickModePill_2")), Qt::LeftButton);
    EXPECT_EQ(state->universalMode(), UniversalVeskMode::highQualityArchive);
    EXPECT_EQ(lit(), (QList<bool>{false, false, true}));

    // The three share the row equally.
    const int width = find(QStringLiteral("quickModePill_0"))->width();
    // A one-pixel tolerance allows for the row's width not dividing evenly by three.
    for (int i = 1; i < 3; ++i) EXPECT_NEAR(find(QStringLiteral("quickModePill_%1").arg(i))->width(), width, 1);
}

TEST_F(MenuBarPopoverTest, OneDropIsOneIntakeCallWithItsLocalFilesOnly) {
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/media/one.mov"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/media/two.png"));
    // The web URL between the two local files is dropped, and the two local ones keep their order.
    dropOnCard({first, QUrl(QStringLiteral("https://example.com/three.mov")), second});
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops.first(), (QList<QUrl>{first, second}));

    // A drag of web addresses alone is refused and reaches nothing.
    dropOnCard({QUrl(QStringLiteral("https://example.com/clip.mov"))});
    EXPECT_EQ(drops.size(), 1);
    // The refused drag leaves the card without its targeted look.
    EXPECT_FALSE(find<PopoverDropCard>(QStringLiteral("popoverDropCard"))->isDropTargeted());

    // A click opens the open panel instead, and the popover makes way for it.
    QTest::mouseClick(find(QStringLiteral("popoverDropCard")), Qt::LeftButton);
    // The card's click calls pickFiles once and hides the popover.
    EXPECT_EQ(calls, QStringList{"pickFiles"});
    EXPECT_FALSE(popover->isVisible());

    // A folder has its own button beside the card.
    popover->show();
    QApplication::processEvents();
    QTest::mouseClick(find(QStringLiteral("popoverChooseFolder")), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"pickFiles", "pickFolder"}));
    EXPECT_FALSE(popover->isVisible());
}

// Runs the switch test once for each PressBy value listed in the instantiation below.
class MenuBarPopoverSwitches : public MenuBarPopoverTest,
                               public ::testing::WithParamInterface<TamsioTest::PressBy> {};

INSTANTIATE_TEST_SUITE_P(PressedBy, MenuBarPopoverSwitches,
                         ::testing::Values(TamsioTest::PressBy::mouse, TamsioTest::PressBy::assistiveTechnology),
                         [](const auto& info) {
                             // The lambda turns each parameter into the suffix of the test name,
                             // Mouse or AssistiveTechnology.
                             return info.param == TamsioTest::PressBy::mouse ? "Mouse" : "AssistiveTechnology";
                         });

TEST_P(MenuBarPopoverSwitches, CallTheAutomationOperationsAndShowWhatTheyLeft) {
    const auto toggle = [this](const char* key) {
        // ASSERT inside a void lambda returns only from the lambda, so the test carries on after a
        // failed press.
        ASSERT_TRUE(TamsioTest::press(find<KitSwitch>(QStringLiteral("switch_") + QLatin1String(key)), GetParam()));
    };
    const auto shown = [this](const char* key) {
        return find<KitSwitch>(QStringLiteral("switch_") + QLatin1String(key))->isChecked();
    };

    toggle("screenauto.title");
    toggle("auto.clipboard_watch");
    EXPECT_EQ(calls, (QStringList{"screen 1", "clipboard 1"}));
    EXPECT_TRUE(shown("screenauto.title"));
    EXPECT_TRUE(shown("auto.clipboard_watch"));

    // An operation that declines (no folder to watch, say) leaves the switch off.
    obeySwitches = false;
    // With obeySwitches off and the state reset to off, the press still records "screen 1". The
    // switch stays off because it shows the state, not its own click.
    state->setIsScreenRecordingAutoShrinkEnabled(false);
    QApplication::processEvents();
    toggle("screenauto.title");
    EXPECT_EQ(calls.last(), "screen 1");
    EXPECT_FALSE(shown("screenauto.title"));

    // The copy switch writes its setting directly.
    const bool copying = state->autoCopyToClipboard();
    toggle("auto.copy_clipboard");
    EXPECT_EQ(state->autoCopyToClipboard(), !copying);
    EXPECT_EQ(shown("auto.copy_clipboard"), !copying);
}

TEST_F(MenuBarPopoverTest, FooterOpensWindowsTogglesTheShelfAndQuits) {
    // The shelf toggle is checked only for its call; unlike the cases below, its visibility is not
    // asserted.
    QTest::mouseClick(find(QStringLiteral("popoverDropShelf")), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"toggleDropShelf"});

    struct Case {
        const char* button;
        const char* call;
    };
    const Case cases[] = {{"popoverOpenWorkspace", "openMainWindow"},
                          {"popoverSettings", "openSettings"},
                          {"popoverQuit", "quit"}};
    for (const Case& c : cases) {
        // The popover is reshown and calls cleared before each case, since each of these buttons
        // is expected to hide it.
        popover->show();
        QApplication::processEvents();
        calls.clear();
        QTest::mouseClick(find(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.call)}) << c.button;
        EXPECT_FALSE(popover->isVisible()) << c.button;
    }
}

TEST_F(MenuBarPopoverTest, ContentFitsTheFixedWidthInBothAppearances) {
    // The long name must be elided rather than widen the popover or push children outside it.
    state->setItems({namedItem(QStringLiteral("A very long screen recording name that cannot fit in the row.mov"))});
    for (ThemeAppearance appearance : {ThemeAppearance::light, ThemeAppearance::dark}) {
        KitPalette::setCurrent(appearance);
        QApplication::processEvents();
        EXPECT_EQ(popover->width(), MenuBarPopoverView::popoverWidth);
        for (QWidget* child : popover->findChildren<QWidget*>()) {
            if (!child->isVisible()) continue;
            // Each visible child's rectangle, mapped into popover coordinates, must lie fully
            // inside the popover.
            const QRect inPopover(child->mapTo(popover.get(), QPoint(0, 0)), child->size());
            EXPECT_TRUE(popover->rect().contains(inPopover)) << child->objectName().toStdString();
        }
        // Buttons are never cut short: only a file name may be elided.
        for (KitButton* button : popover->findChildren<KitButton*>()) {
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->face().text.toStdString();
            }
        }
    }
    // Light is restored so later tests do not inherit the dark palette.
    KitPalette::setCurrent(ThemeAppearance::light);
}

} // namespace

namespace {

// A screen reader lists the application's windows; a pop-up is left out of that list, so the
// popover must be a window of its own for its drop card, pills and switches to be found.
TEST_F(MenuBarPopoverTest, ScreenReadersFindThePopoverAndItsControlsByTheirTexts) {
    EXPECT_NE(popover->windowType(), Qt::Popup);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(application);
    bool listed = false;
    // Walks the application's accessible children, looking for one whose object is the popover.
    for (int i = 0; i < application->childCount(); ++i)
        listed = listed || application->child(i)->object() == popover.get();
    EXPECT_TRUE(listed) << "the popover is not among the application's windows";

    for (auto* button : popover->findChildren<KitButton*>()) {
        // Buttons without face text, such as icon-only ones, are skipped; the rest expose that
        // text as their accessible name.
        if (!button->isVisible() || button->face().text.isEmpty()) continue;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->face().text);
    }
    // The drop card's accessible name is the localized menubar.drop_hint string.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(find(QStringLiteral("popoverDropCard")))->text(QAccessible::Name),
              localized(u"menubar.drop_hint"));
}

// The desktop watch reports every release and drag start; the popover closes on a click elsewhere
// and on Esc, never at the end of a drag, so a file dragged from another program reaches its card.
TEST_F(MenuBarPopoverTest, ClosesOnEscOrAClickElsewhereButStaysOpenForADrag) {
    // Turns the desktop watch on before its reports are simulated by direct calls.
    popover->setDesktopWatched(true);
    const QUrl clip = QUrl::fromLocalFile(QStringLiteral("/media/clip.mov"));
    struct Case {
        const char* name;
        std::function<void(MenuBarPopoverView&)> act;
        bool open;
    };
    const Case cases[] = {
        {"Esc", [](MenuBarPopoverView& view) { QTest::keyClick(&view, Qt::Key_Escape); }, false},
        {"a click in another program or another of the app's windows",
         [](MenuBarPopoverView& view) { view.leftButtonReleasedOnDesktop(true); }, false},
        {"a click on the popover or its tray icon",
         [](MenuBarPopoverView& view) { view.leftButtonReleasedOnDesktop(false); }, true},
        {"a drag from another program dropped elsewhere",
         [](MenuBarPopoverView& view) {
             // A drag start spares the outside release that ends it, so the popover stays open.
             view.dragStartedOnDesktop();
             view.leftButtonReleasedOnDesktop(true);
         },
         true},
        {"a drag from another program dropped on the card",
         [this, clip](MenuBarPopoverView& view) {
             view.dragStartedOnDesktop();
             dropOnCard({clip});
             view.leftButtonReleasedOnDesktop(false);
         },
         true},
        {"a click elsewhere after a drag",
         [](MenuBarPopoverView& view) {
             view.dragStartedOnDesktop();
             view.leftButtonReleasedOnDesktop(true);
             // Only the release right after a drag start is spared; the second outside release
             // closes the popover.
             view.leftButtonReleasedOnDesktop(true);
         },
         false},
    };
    // Each case begins by showing the popover again, because the earlier cases leave it hidden or
    // shown.
    for (const Case& c : cases) {
        popover->show();
        QApplication::processEvents();
        c.act(*popover);
        QApplication::processEvents();
        EXPECT_EQ(popover->isVisible(), c.open) << c.name;
    }
    // Only the drop-on-card case reaches the intake, as a single call holding the clip.
    EXPECT_EQ(drops, QList<QList<QUrl>>{{clip}});

    // A drag begun while the popover was closed leaves the next click elsewhere a click.
    popover->hide();
    // A drag that starts while the popover is hidden must not spare the first outside release
    // after it is shown.
    popover->dragStartedOnDesktop();
    popover->show();
    QApplication::processEvents();
    popover->leftButtonReleasedOnDesktop(true);
    EXPECT_FALSE(popover->isVisible());
}

} // namespace
