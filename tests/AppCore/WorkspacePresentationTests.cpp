/*
 * Checks the main window's pure text and layout helpers in WorkspacePresentation, the queue totals
 * MacAppState computes from a list of CompressionTaskItem, that each localization key the window
 * shows exists, and how droppedFileURLs filters dragged data. Each test feeds fixed inputs and
 * compares exact strings or numbers. Only the queue test builds app state, from fake services
 * after clearing stored preferences.
 */
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/DropCollection.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/WorkspacePresentation.h"
#include "TamsioMac/Models/AppStrings.h"

#include <gtest/gtest.h>

#include <QMimeData>

namespace {

using namespace TamsioMac;
namespace WP = TamsioMac::WorkspacePresentation;

// The cases bound column widths between 248 and 340, with a 14 gap. 509 is too narrow for two
// columns, so one column is capped at 340. 771 gives two columns, also capped at 340. 1404 fits
// five columns, each (1404 − 4 × 14) / 5 = 269.6 wide.
TEST(WorkspacePresentation, GalleryColumnsAdaptBetweenTheirNarrowestAndWidest) {
    struct Case {
        double width;
        int count;
        double columnWidth;
    };
    // Two columns need 248 + 14 + 248 = 510; three need 772.
    const Case cases[] = {{200, 1, 200}, {248, 1, 248}, {340, 1, 340}, {509, 1, 340}, {510, 2, 248},
                          {771, 2, 340}, {772, 3, 248}, {1404, 5, 269.6}};
    for (const Case& c : cases) {
        const auto columns = WP::galleryColumns(c.width);
        EXPECT_EQ(columns.count, c.count) << c.width;
        EXPECT_NEAR(columns.width, c.columnWidth, 1e-9) << c.width;
    }
}

TEST(WorkspacePresentation, LifetimePillOnlyAfterASaving) {
    EXPECT_FALSE(WP::lifetimeSavedText(0));
    EXPECT_FALSE(WP::lifetimeSavedText(-3));
    // Zero and negative totals give no text. 12,300,000 bytes reads as 12.3 MB, so sizes are in
    // decimal megabytes, and a single byte still shows as 1 KB.
    EXPECT_EQ(WP::lifetimeSavedText(1), QStringLiteral("-1 KB"));
    EXPECT_EQ(WP::lifetimeSavedText(12'300'000), QStringLiteral("-12.3 MB"));
}

TEST(WorkspacePresentation, CustomChipShowsWholeMegabytesOnlyWhileSelected) {
    using Pick = MacTargetMBQuickPick;
    EXPECT_EQ(WP::targetChipText(Pick::custom, Pick::custom, 10), QStringLiteral("10 MB"));
    // The custom value is cut, not rounded: 37.9 shows as 37 MB. Once another pick is selected,
    // the custom chip falls back to its plain label.
    EXPECT_EQ(WP::targetChipText(Pick::custom, Pick::custom, 37.9), QStringLiteral("37 MB"));
    EXPECT_EQ(WP::targetChipText(Pick::custom, Pick::email25, 37), label(Pick::custom));
    EXPECT_EQ(WP::targetChipText(Pick::email25, Pick::email25, 37), QStringLiteral("Email · 25 MB"));
}

TEST(WorkspacePresentation, QueueBarCountsAndSessionSaving) {
    using Status = CompressionTaskItem::Status;
    QList<CompressionTaskItem> items(4);
    items[0].status = Status::completed();
    items[0].originalSizeBytes = 5000;
    items[0].compressedSizeBytes = 2000;
    items[1].status = Status::completed();
    items[1].originalSizeBytes = 1000;
    items[1].compressedSizeBytes = 1500; // larger output counts 0
    items[2].status = Status::queued();
    items[2].originalSizeBytes = 4000;
    items[2].compressedSizeBytes = 3000; // queued again, still counts its last output
    items[3].status = Status::failed(QStringLiteral("x"));
    TamsioTest::clearedPreferences();
    TamsioTest::FakeServices fakes;
    MacAppState state(fakes.services());
    state.setItems(items);
    // Expected saving traced: 5000 − 2000 = 3000, the larger output adds 0, the queued item keeps
    // its earlier 1000 and the failed one has no sizes. That makes 4000 in all, while only two
    // items count as completed.
    EXPECT_EQ(state.completedCount(), 2);
    EXPECT_EQ(state.sessionSavedBytes(), 4000);
    EXPECT_FALSE(WP::sessionSavedText(0));
    EXPECT_EQ(WP::sessionSavedText(4000), localized(u"queue.saved_prefix") + QStringLiteral(" 4 KB"));
    EXPECT_TRUE(WP::queueTitle(4).contains(u'4'));
}

TEST(WorkspacePresentation, ScreenPillNamesTheWatchedFolder) {
    EXPECT_EQ(WP::screenPillLabel(false, QStringLiteral("Shots")), localized(u"status.bar.screen_off"));
    EXPECT_TRUE(WP::screenPillLabel(true, QStringLiteral("Shots")).contains(QStringLiteral("Shots")));
    EXPECT_TRUE(WP::screenPillLabel(true, std::nullopt).contains(localized(u"watch.desktop_default")));
}

// A person never sees a raw key: every key the main window shows has an English text, and the
// texts filled with a value have a place for it.
TEST(WorkspaceTexts, EveryKeyTheWindowShowsHasAnEnglishText) {
    const char* keys[] = {"dropzone.toggle_btn", "header.pin_window", "toolbar.settings", "umode.target_cap_label",
                          "toolbar.rerun_short", "preset.custom_mb", "drop.title", "drop.subtitle_v2",
                          "drop.choose_files", "sample.try_prefix", "queue.title", "queue.saved_prefix",
                          "action.stop", "action.clear_completed", "drop.add_more", "status.bar.screen_on",
                          "status.bar.screen_off", "status.bar.clipboard", "watch.desktop_default", "MP4",
                          "action.copy_cmd_v", "action.preview_5s", "action.reveal", "action.trash_original"};
    const QStringList known = localizedKeys();
    for (const char* key : keys) EXPECT_TRUE(known.contains(QLatin1String(key))) << key;
    // Only these two texts take a value, so only they must keep the %1 slot that gets filled.
    for (const char* format : {"queue.title", "status.bar.screen_on"})
        EXPECT_TRUE(localized(QString::fromLatin1(format)).contains(QStringLiteral("%1"))) << format;
}

TEST(DropCollection, KeepsLocalFilesAndFoldersOnly) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/a/one.mov"), QUrl(QStringLiteral("https://example.com/two.mov")),
                  QUrl::fromLocalFile("/a/folder/"), QUrl(QStringLiteral("sftp://host/three.png"))});
    // Only file-scheme URLs survive, in the order dropped; web and other remote schemes are
    // discarded, and data without URLs yields an empty list.
    EXPECT_EQ(droppedFileURLs(data), (QList<QUrl>{QUrl::fromLocalFile("/a/one.mov"), QUrl::fromLocalFile("/a/folder/")}));
    EXPECT_TRUE(droppedFileURLs(QMimeData()).isEmpty());
}

} // namespace
