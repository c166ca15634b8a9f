/*
 * Checks the free functions behind the menu bar popover: which of the three quick-mode pills is
 * lit and what choosing one does to a MacAppState, which items show as recent rows with their size
 * line and drag data, and where the popover is placed on the screen. Only the pill-choosing test
 * builds a state, over fake services and cleared preferences; the rest feed plain values.
 */
#include "AppSupport/FakeServices.h"
#include "AppSupport/TaskItems.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/MenuBarPopoverModel.h"
#include "TamsioMac/Models/RawValueText.h"

#include <gtest/gtest.h>

#include <QMimeData>

namespace {

using namespace TamsioMac;
namespace MBP = TamsioMac::MenuBarPopover;
using Mode = UniversalVeskMode;
using Pick = MacTargetMBQuickPick;
using Pill = MBP::QuickModePill;
using Status = CompressionTaskItem::Status;

using TamsioTest::namedItem;

// The lit pill for every mode and size: the 10 MB pill only for that very size.
TEST(MenuBarPopoverModel, OnePillIsLitForItsModeAndNoneForAnotherTargetSize) {
    struct Case {
        Mode mode;
        Pick pick;
        std::optional<Pill> lit;
    };
    const Case cases[] = {
        {Mode::smartVesk, Pick::githubDiscord10, Pill::smart},
        {Mode::smartVesk, Pick::email25, Pill::smart},
        {Mode::targetMB, Pick::githubDiscord10, Pill::tenMB},
        {Mode::targetMB, Pick::email25, std::nullopt},
        {Mode::targetMB, Pick::slack50, std::nullopt},
        {Mode::targetMB, Pick::custom, std::nullopt},
        {Mode::highQualityArchive, Pick::githubDiscord10, Pill::archive},
        {Mode::highQualityArchive, Pick::custom, Pill::archive},
    };
    for (const Case& c : cases) {
        const QList<MBP::QuickModePillFace> pills = MBP::quickModePills(c.mode, c.pick);
        // There are three pills in every case; each one's active flag must match the expected lit
        // pill, and an absent lit pill means none is active.
        ASSERT_EQ(pills.size(), 3);
        for (const MBP::QuickModePillFace& pill : pills)
            EXPECT_EQ(pill.active, c.lit == pill.pill) << rawValueText(c.mode).toStdString() << " "
                                                       << rawValueText(c.pick).toStdString();
    }
    // The titles do not depend on mode or pick, so they are checked once.
    const QList<MBP::QuickModePillFace> pills = MBP::quickModePills(Mode::smartVesk, Pick::custom);
    EXPECT_EQ(pills[0].title, QStringLiteral("Smart"));
    EXPECT_EQ(pills[1].title, QStringLiteral("≤ 10 MB"));
    EXPECT_EQ(pills[2].title, QStringLiteral("High Quality"));
}

TEST(MenuBarPopoverModel, PillsSetTheModeAndTheTenMegabytePick) {
    TamsioTest::clearedPreferences();
    TamsioTest::FakeServices fakes;
    MacAppState state(fakes.services());
    state.setUniversalMode(Mode::targetMB);
    state.setTargetMBPick(Pick::email25);
    // Counted after the setup, so later checks compare against whatever the launch and the setters
    // above reported.
    const int switches = fakes.analytics.count(QStringLiteral("mode_switched"));

    // Already in the target-size mode: only the size changes, and no mode switch is reported.
    MBP::chooseQuickModePill(state, Pill::tenMB);
    EXPECT_EQ(state.universalMode(), Mode::targetMB);
    EXPECT_EQ(state.targetMBPick(), Pick::githubDiscord10);
    EXPECT_EQ(fakes.analytics.count(QStringLiteral("mode_switched")), switches);

    MBP::chooseQuickModePill(state, Pill::archive);
    EXPECT_EQ(state.universalMode(), Mode::highQualityArchive);
    // Archive chosen a second time reports no switch, and smart adds one, for two in all.
    MBP::chooseQuickModePill(state, Pill::archive);
    MBP::chooseQuickModePill(state, Pill::smart);
    EXPECT_EQ(state.universalMode(), Mode::smartVesk);
    EXPECT_EQ(fakes.analytics.count(QStringLiteral("mode_switched")), switches + 2);

    state.setTargetMBPick(Pick::slack50);
    // The ten-megabyte pill replaces a 50 MB pick while already in the target-size mode.
    MBP::chooseQuickModePill(state, Pill::tenMB);
    EXPECT_EQ(state.universalMode(), Mode::targetMB);
    EXPECT_EQ(state.targetMBPick(), Pick::githubDiscord10);
}

TEST(MenuBarPopoverModel, RecentRowsAreTheFirstThreeItemsInTheirOrder) {
    QList<CompressionTaskItem> items;
    for (const char* name : {"e.mov", "d.png", "c.pdf", "b.m4a", "a.mov"}) items.append(namedItem(QString::fromLatin1(name)));
    struct Case {
        qsizetype count;
        QStringList names;
    };
    const Case cases[] = {
        {0, {}}, {1, {"e.mov"}}, {3, {"e.mov", "d.png", "c.pdf"}}, {5, {"e.mov", "d.png", "c.pdf"}}};
    for (const Case& c : cases) {
        QStringList names;
        // items.first(count) gives the first count items; recentItems keeps at most three of them,
        // in their order.
        for (const CompressionTaskItem& item : MBP::recentItems(items.first(c.count))) names << item.fileName;
        EXPECT_EQ(names, c.names) << c.count;
    }
}

// The size line and the drag follow the item's fields, not its status.
TEST(MenuBarPopoverModel, SizesAndDragFollowTheOutputNotTheStatus) {
    CompressionTaskItem fresh = namedItem(QStringLiteral("fresh.mov"));
    EXPECT_FALSE(MBP::recentSizeLine(fresh));
    // An item as namedItem builds it has no size line, and its drag data holds no URLs.
    EXPECT_FALSE(MBP::recentItemDragData(fresh)->hasUrls());

    CompressionTaskItem requeued = namedItem(QStringLiteral("again.mov"));
    requeued.status = Status::queued();
    requeued.compressedSizeBytes = 450'000;
    requeued.outputURL = QUrl::fromLocalFile(QStringLiteral("/media/again_tamsio.mp4"));
    // A queued item still shows its compressed size and drags its output.
    EXPECT_EQ(MBP::recentSizeLine(requeued), QStringLiteral("2 MB → 450 KB"));
    EXPECT_EQ(MBP::recentItemDragData(requeued)->urls(), QList<QUrl>{*requeued.outputURL});

    CompressionTaskItem empty = namedItem(QStringLiteral("empty.png"));
    empty.originalSizeBytes = 0;
    empty.compressedSizeBytes = 0;
    // Zero bytes on both sides read "Zero KB".
    EXPECT_EQ(MBP::recentSizeLine(empty), QStringLiteral("Zero KB → Zero KB"));
}

TEST(MenuBarPopoverModel, PopoverSitsAtTheIconOrThePointerAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1440, 900);
    const QSize popover(306, 400);
    struct Case {
        const char* name;
        QRect icon;
        QPoint cursor;
        QPoint origin;
    };
    // Traced: the icon spans x 700 to 723, centre 711, and 711 minus half of 306 gives 558; on the
    // bottom panel 876 minus 400 minus 4 gives 472; at the right edge x is pulled back to 1440
    // minus 306, 1134; at the pointer x is 300 minus 153, 147, and a low pointer puts it above at
    // 800 minus 404, 396.
    const Case cases[] = {
        // Centred under an icon on a top panel, 4 below it.
        {"top panel", QRect(700, 0, 24, 24), {}, {558, 28}},
        // Above an icon on a bottom panel.
        {"bottom panel", QRect(700, 876, 24, 24), {}, {558, 472}},
        // Pushed in from the screen's right and left edges.
        {"right corner", QRect(1416, 876, 24, 24), {}, {1134, 472}},
        {"left corner", QRect(0, 0, 24, 24), {}, {0, 28}},
        // Unknown icon place: at the pointer.
        {"pointer high", QRect(), QPoint(300, 100), {147, 105}},
        {"pointer low", QRect(), QPoint(300, 800), {147, 396}},
        // Exactly at the screen's edge the popover still fits.
        {"flush right", QRect(1276, 0, 24, 24), {}, {1134, 28}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MBP::popoverOrigin(popover, c.icon, c.cursor, screen), c.origin) << c.name;

    // A screen smaller than the popover keeps its top-left corner in view.
    EXPECT_EQ(MBP::popoverOrigin(popover, QRect(10, 10, 24, 24), {}, QRect(0, 0, 200, 300)), QPoint(0, 0));
}

} // namespace
