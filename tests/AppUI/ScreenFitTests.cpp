// What a person sees fits where it is shown: windows and sheets inside the screen's available
// area, and the size chips inside the preset strip at the window's narrowest.
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/WorkspacePresentation.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using namespace TamsioMac;

// The expected rectangles trace the area's bottom edge at 27 + 873 = 900. A 640-high client at y
// 260 ends exactly on that edge, and y 261 is moved up by one. The title bar needs 37 above the
// client, so the client's top can be no higher than 27 + 37 = 64. A window at x 900 and 820 wide
// ends at 1720, so it returns to 1440 − 820 = 620. A height of 900 shrinks to 873 − 37 = 836.
TEST(WindowPlacement, AWindowGoesInsideTheAvailableAreaFrameIncludedAndKeepsItsMinimum) {
    // A 1440 x 900 screen with a 27 high panel at the top, and a title bar of 37.
    const QRect available(0, 27, 1440, 873);
    // The title bar is the only part of the frame, and it lies above the client.
    const QMargins titleBar(0, 37, 0, 0);
    const QSize minimum(780, 610);
    struct Case {
        const char* name;
        QRect geometry;
        QMargins frame;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(300, 100, 820, 640), titleBar, QRect(300, 100, 820, 640)},
        {"frame's foot exactly on the edge stays", QRect(300, 260, 820, 640), titleBar, QRect(300, 260, 820, 640)},
        {"one below the edge moves up by one", QRect(300, 261, 820, 640), titleBar, QRect(300, 260, 820, 640)},
        {"the settings window as seen, off the foot", QRect(310, 275, 820, 640), titleBar, QRect(310, 260, 820, 640)},
        {"title bar above the area comes down", QRect(300, 30, 820, 640), titleBar, QRect(300, 64, 820, 640)},
        {"off the right edge comes back", QRect(900, 100, 820, 640), titleBar, QRect(620, 100, 820, 640)},
        {"off the left edge comes back", QRect(-40, 100, 820, 640), titleBar, QRect(0, 100, 820, 640)},
        {"taller than the area shrinks to it", QRect(300, 100, 820, 900), titleBar, QRect(300, 64, 820, 836)},
        {"wider than the area shrinks to it", QRect(0, 100, 1600, 640), titleBar, QRect(0, 100, 1440, 640)},
        {"without a frame the client itself fits", QRect(300, 300, 820, 640), QMargins(), QRect(300, 260, 820, 640)},
    };
    // Every case uses the same 780 × 610 minimum and the same available area.
    for (const Case& c : cases) EXPECT_EQ(fittedIntoArea(c.geometry, c.frame, minimum, available), c.expected) << c.name;

    // An area lower than the minimum: the window keeps its minimum height with the title bar on screen.
    EXPECT_EQ(fittedIntoArea(QRect(100, 300, 820, 640), titleBar, minimum, QRect(0, 0, 800, 600)),
              QRect(0, 37, 800, 610));
}

// Every size chip shows its whole text inside the strip, none over another control.
void expectChipsFit(QWidget* strip, const char* name) {
    // Rectangles of the visible children already checked, so each later child is tested against
    // all earlier ones for overlap.
    QList<QRect> taken;
    for (QWidget* child : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden children take no space, so they are skipped.
        if (!child->isVisible()) continue;
        // Each child must lie fully inside the strip's own rectangle.
        EXPECT_TRUE(strip->rect().contains(child->geometry())) << name << ": " << child->objectName().toStdString();
        for (const QRect& other : taken)
            EXPECT_FALSE(other.intersects(child->geometry())) << name << ": " << child->objectName().toStdString();
        taken.append(child->geometry());
        if (auto* chip = qobject_cast<KitButton*>(child)) {
            // A chip narrower than its size hint would cut off its text.
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << name << ": " << chip->objectName().toStdString();
        }
    }
}

TEST(PresetStrip, AtTheWindowsNarrowestTheSizeChipsFitWithCustomPickedAndShortenOnlyWhenTheyMust) {
    // Preferences are cleared first so stored settings cannot change the mode or pick set below.
    TamsioTest::clearedPreferences();
    TamsioTest::FakeServices fakes;
    MacAppState state(fakes.services());
    // One item, the target-size mode and the custom pick together put the target chips, with the
    // custom chip picked, into the strip.
    state.setItems({CompressionTaskItem{}});
    state.setUniversalMode(UniversalVeskMode::targetMB);
    state.setTargetMBPick(MacTargetMBQuickPick::custom);
    MainWindow window(state);
    window.show();
    auto* strip = window.findChild<QWidget*>(QStringLiteral("presetStrip"));
    auto* discord = window.findChild<KitButton*>(QStringLiteral("targetChip_githubDiscord10"));
    ASSERT_TRUE(strip && discord);

    // At the window's minimum content size the strip spans the whole width. This is the tightest
    // case for the chips.
    window.resize(MainWindow::minimumContentSize);
    QApplication::processEvents();
    ASSERT_EQ(strip->width(), MainWindow::minimumContentSize.width());
    expectChipsFit(strip, "narrowest");
    // At the narrowest width the preset chip falls back to its compact text: the size alone.
    EXPECT_EQ(discord->face().text.toStdString(), "10 MB");
    // Shortened, the chip still says on pointing what the size is for.
    EXPECT_EQ(discord->toolTip(), label(MacTargetMBQuickPick::githubDiscord10));
    // The picked custom chip also shows its compact text at this width.
    EXPECT_EQ(window.findChild<KitButton*>(QStringLiteral("targetChip_custom"))->face().text.toStdString(), "10 MB");

    // At 1200 wide there is room again, so the chip shows its full label and needs no tooltip.
    window.resize(1200, 580);
    QApplication::processEvents();
    expectChipsFit(strip, "1200 wide");
    EXPECT_EQ(discord->face().text, label(MacTargetMBQuickPick::githubDiscord10));
    EXPECT_TRUE(discord->toolTip().isEmpty());
}

TEST(CompactTargetChip, TheSizeAloneAndTheCustomChipAsItIs) {
    using WorkspacePresentation::compactTargetChipText;
    using Pick = MacTargetMBQuickPick;
    // A preset gives its own size whatever the custom value is. A custom value of 57 leaves the
    // three presets at 10, 25 and 50 MB.
    EXPECT_EQ(compactTargetChipText(Pick::githubDiscord10, Pick::custom, 57), QStringLiteral("10 MB"));
    EXPECT_EQ(compactTargetChipText(Pick::email25, Pick::custom, 57), QStringLiteral("25 MB"));
    EXPECT_EQ(compactTargetChipText(Pick::slack50, Pick::custom, 57), QStringLiteral("50 MB"));
    // When the custom chip is the picked one, it shows the custom value cut down to whole
    // megabytes, so 57.9 reads "57 MB".
    EXPECT_EQ(compactTargetChipText(Pick::custom, Pick::custom, 57.9), QStringLiteral("57 MB"));
    // When another pick is active, the custom chip keeps its full label.
    EXPECT_EQ(compactTargetChipText(Pick::custom, Pick::email25, 57), label(Pick::custom));
}

} // namespace
