/*
 * Checks GalleryCardModel, which turns one CompressionTaskItem and the path of the temporary
 * folder into what a gallery card shows: format chip, file name, saved badge, progress ring,
 * message, size line, chips, buttons and drag URL. The helpers item and completed build items with
 * a fixed 10,000,000-byte original, and completed adds an output URL beside the source. Each test
 * feeds such items to GalleryCardModel::of, or calls a static helper such as savedPercent,
 * savedBadgeText or symbolOf, and compares the parts. Only the trash test makes real folders,
 * because it needs a symbolic link into one.
 */
#include "TamsioMac/App/GalleryCardModel.h"
#include "TamsioMac/App/PathContainment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace TamsioMac;
using Button = GalleryCardModel::Button;
using Status = CompressionTaskItem::Status;

// Builds an item of the given kind and status whose original is 10,000,000 bytes, which the cases
// below read as "10 MB"; the file name is the last part of the path.
CompressionTaskItem item(MediaKind kind, const QString& path, Status status) {
    CompressionTaskItem item;
    item.sourceURL = QUrl::fromLocalFile(path);
    item.fileName = QFileInfo(path).fileName();
    item.mediaKind = kind;
    item.originalSizeBytes = 10'000'000;
    item.status = status;
    return item;
}

// The output URL is the source path plus ".out", so a test can tell a dragged output from a
// dragged source; the compressed size may be absent.
CompressionTaskItem completed(MediaKind kind, const QString& path, std::optional<std::int64_t> compressed) {
    CompressionTaskItem done = item(kind, path, Status::completed());
    done.compressedSizeBytes = compressed;
    done.outputURL = QUrl::fromLocalFile(path + QStringLiteral(".out"));
    return done;
}

// Passed as the temporary folder everywhere but the trash test; no source path used with it lies
// under it, so the trash button stays in those button lists.
const QString notTemporary = QStringLiteral("/nonexistent-temporary-folder");

TEST(GalleryCardModel, SavedBadgeRoundsHalvesAwayAndShowsNoSavingBelowOnePercent) {
    struct Case {
        std::int64_t original;
        std::optional<std::int64_t> compressed;
        int percent;
    };
    // Traced: 995 of 1000 saves 0.5%, which rounds up to 1; 996 saves 0.4%, which rounds to 0; 625
    // of 1000 and 6,250,000 of 10,000,000 both save 37.5%, which rounds to 38; a larger output, an
    // absent size, a zero original and an equal size all give 0.
    const Case cases[] = {
        {1000, 995, 1},  {1000, 996, 0},  {1000, 1005, 0}, {1000, 0, 100}, {10'000'000, 6'250'000, 38},
        {1000, 625, 38}, {1000, std::nullopt, 0}, {0, 0, 0},     {1000, 1000, 0},
    };
    // The no-saving text is taken from the function itself, so the loop fixes only that every case
    // below 1% shows that same text, not its wording.
    const QString noSaving = GalleryCardModel::savedBadgeText(1000, 996);
    for (const Case& c : cases) {
        EXPECT_EQ(GalleryCardModel::savedPercent(c.original, c.compressed), c.percent) << c.original;
        const QString expected = c.percent < 1 ? noSaving : QStringLiteral("-%1%").arg(c.percent);
        EXPECT_EQ(GalleryCardModel::savedBadgeText(c.original, c.compressed), expected) << c.original;
    }
    EXPECT_EQ(GalleryCardModel::savedBadgeText(1000, 995), QStringLiteral("-1%"));
    EXPECT_EQ(GalleryCardModel::savedBadgeText(1000, 0), QStringLiteral("-100%"));
}

// The badge of an item that saved nothing once read "MP4" whatever the item's kind.
TEST(GalleryCardModel, NoSavingBadgeNamesNoFormat) {
    const QString text = GalleryCardModel::savedBadgeText(1000, 996);
    EXPECT_FALSE(text.isEmpty());
    // Compared without regard to case, so "mp4" in any spelling also fails.
    for (const char* format : {"MP4", "MOV", "JPG", "JPEG", "HEIC", "PNG", "PDF", "M4A"})
        EXPECT_FALSE(text.contains(QLatin1String(format), Qt::CaseInsensitive)) << qPrintable(text);
}

TEST(GalleryCardModel, EachStatusShowsItsParts) {
    const QString path = QStringLiteral("/home/someone/Clip.mov");

    // A queued item shows only its format chip and name; "10 MB" for 10,000,000 bytes means the
    // chip counts in decimal megabytes.
    const GalleryCardModel queued = GalleryCardModel::of(item(MediaKind::video, path, Status::queued()), notTemporary);
    EXPECT_EQ(queued.formatChip, QStringLiteral("MOV · 10 MB"));
    EXPECT_EQ(queued.fileName, QStringLiteral("Clip.mov"));
    EXPECT_FALSE(queued.savedBadge || queued.ring || queued.message || queued.sizeLine);
    EXPECT_FALSE(queued.showsPlayButton);
    EXPECT_TRUE(queued.chips.isEmpty());
    EXPECT_TRUE(queued.buttons.isEmpty());

    const GalleryCardModel running = GalleryCardModel::of(item(MediaKind::video, path, Status::running(0.4)), notTemporary);
    ASSERT_TRUE(running.ring);
    EXPECT_DOUBLE_EQ(running.ring->arcFraction, 0.4);
    EXPECT_EQ(running.ring->text, QStringLiteral("40%"));
    EXPECT_FALSE(running.savedBadge || running.message || running.sizeLine);
    EXPECT_TRUE(running.buttons.isEmpty());

    // 6,250,000 of 10,000,000 saves 37.5%, shown as "-38%", and the after size is 6.25 MB rounded
    // to "6.3 MB"; the drag URL is the output, not the source.
    const GalleryCardModel done = GalleryCardModel::of(completed(MediaKind::video, path, 6'250'000), notTemporary);
    EXPECT_EQ(done.savedBadge, QStringLiteral("-38%"));
    EXPECT_FALSE(done.ring || done.message);
    EXPECT_TRUE(done.showsPlayButton);
    ASSERT_TRUE(done.sizeLine);
    EXPECT_EQ(done.sizeLine->before, QStringLiteral("10 MB"));
    EXPECT_EQ(done.sizeLine->after, QStringLiteral("6.3 MB"));
    EXPECT_TRUE(done.sizeLine->strikesBefore);
    EXPECT_EQ(done.chips, defaultFormatBarActions(MediaKind::video));
    EXPECT_EQ(done.buttons, (QList<Button>{Button::copy, Button::preview, Button::reveal, Button::trash}));
    EXPECT_EQ(done.dragURL, QUrl::fromLocalFile(path + QStringLiteral(".out")));

    const GalleryCardModel failed =
        GalleryCardModel::of(item(MediaKind::video, path, Status::failed(QStringLiteral("The file is damaged."))), notTemporary);
    ASSERT_TRUE(failed.message);
    EXPECT_EQ(failed.message->text, QStringLiteral("The file is damaged."));
    EXPECT_EQ(failed.message->tone, GalleryCardModel::MessageTone::failure);
    EXPECT_FALSE(failed.savedBadge || failed.ring || failed.sizeLine);
    EXPECT_TRUE(failed.buttons.isEmpty());
    // A failed item has no output URL, so it drags its source.
    EXPECT_EQ(failed.dragURL, QUrl::fromLocalFile(path));

    const GalleryCardModel skipped = GalleryCardModel::of(
        item(MediaKind::video, path, Status::skippedAlreadySmall(QStringLiteral("error.already_small"))), notTemporary);
    ASSERT_TRUE(skipped.message);
    EXPECT_EQ(skipped.message->tone, GalleryCardModel::MessageTone::skip);
    EXPECT_TRUE(skipped.buttons.isEmpty());
}

TEST(GalleryCardModel, RingTextTruncatesAndArcNeverVanishes) {
    struct Case {
        double progress;
        double arc;
        const char* text;
    };
    // Text truncates, so 0.999 shows "99%", not "100%"; the arc never drops below 0.05, so 0 and
    // 0.01 both draw 0.05 while their texts stay "0%" and "1%".
    const Case cases[] = {{0, 0.05, "0%"}, {0.01, 0.05, "1%"}, {0.05, 0.05, "5%"}, {0.4, 0.4, "40%"},
                          {0.999, 0.999, "99%"}, {1.0, 1.0, "100%"}};
    for (const Case& c : cases) {
        const auto model = GalleryCardModel::of(item(MediaKind::video, "/a/b.mov", Status::running(c.progress)), notTemporary);
        ASSERT_TRUE(model.ring);
        EXPECT_DOUBLE_EQ(model.ring->arcFraction, c.arc) << c.progress;
        EXPECT_EQ(model.ring->text, QLatin1String(c.text)) << c.progress;
    }
}

TEST(GalleryCardModel, CompletedWithoutOutputSizeOrNotSmaller) {
    // Without a compressed size the badge is the no-saving text, there is no size line and no
    // chip, and the buttons lack preview.
    const auto noSize = GalleryCardModel::of(completed(MediaKind::image, "/a/p.png", std::nullopt), notTemporary);
    EXPECT_EQ(noSize.savedBadge, GalleryCardModel::savedBadgeText(1, std::nullopt));
    EXPECT_FALSE(noSize.sizeLine);
    EXPECT_TRUE(noSize.chips.isEmpty());
    EXPECT_EQ(noSize.buttons, (QList<Button>{Button::copy, Button::reveal, Button::trash}));

    // One byte more than the 10,000,000-byte original: the size line shows but leaves the before
    // size unstruck, and a PDF gets no play button.
    const auto larger = GalleryCardModel::of(completed(MediaKind::pdf, "/a/d.pdf", 10'000'001), notTemporary);
    ASSERT_TRUE(larger.sizeLine);
    EXPECT_FALSE(larger.sizeLine->strikesBefore);
    EXPECT_FALSE(larger.showsPlayButton);

    CompressionTaskItem noOutput = completed(MediaKind::audio, "/a/v.m4a", 5'000'000);
    // Removing the output URL leaves no buttons and makes the drag fall back to the source URL.
    noOutput.outputURL.reset();
    const auto withoutOutput = GalleryCardModel::of(noOutput, notTemporary);
    EXPECT_TRUE(withoutOutput.buttons.isEmpty());
    EXPECT_EQ(withoutOutput.dragURL, noOutput.sourceURL);

    CompressionTaskItem empty = item(MediaKind::image, "/a/z.png", Status::queued());
    empty.originalSizeBytes = 0;
    // A zero-byte original reads "Zero KB" in the format chip.
    EXPECT_EQ(GalleryCardModel::of(empty, notTemporary).formatChip, QStringLiteral("PNG · Zero KB"));
}

TEST(GalleryCardModel, HighlightsAppliedChipElseOverride) {
    // The highlighted chip is an index: none with no action set, 4 for the override alone, and 1
    // once an applied action exists, which wins over the override.
    CompressionTaskItem done = completed(MediaKind::image, "/a/p.png", 100);
    EXPECT_FALSE(GalleryCardModel::of(done, notTemporary).highlightedChip);
    done.overrideQuickAction = QuickReprocessAction::imageScale(0.5);
    EXPECT_EQ(GalleryCardModel::of(done, notTemporary).highlightedChip, 4);
    done.appliedQuickAction = QuickReprocessAction::imageFormat(VideoCore::ImageOutputFormat::heic);
    EXPECT_EQ(GalleryCardModel::of(done, notTemporary).highlightedChip, 1);
}

TEST(GalleryCardModel, CopyButtonTurnsIntoCheckmarkOnceCopied) {
    CompressionTaskItem done = completed(MediaKind::image, "/a/p.png", 100);
    // copied mirrors the item's copiedToClipboard flag, and symbolOf picks the copy button's
    // symbol name from it.
    EXPECT_EQ(GalleryCardModel::symbolOf(Button::copy, GalleryCardModel::of(done, notTemporary).copied),
              QStringLiteral("doc.on.clipboard"));
    done.copiedToClipboard = true;
    EXPECT_EQ(GalleryCardModel::symbolOf(Button::copy, GalleryCardModel::of(done, notTemporary).copied),
              QStringLiteral("checkmark"));
}

// The trash button once hid for any source whose path merely began with the temporary folder's
// text, so "/tmp-archive/x" lost it too, and a link into the folder kept it.
TEST(GalleryCardModel, TrashButtonHidesOnlyForSourcesInsideTheTemporaryFolder) {
    // The folders are real so that a symbolic link can point into the temporary folder and a path
    // through ".." can lead back into it.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString temporary = root.filePath(QStringLiteral("tmp"));
    const QString sibling = root.filePath(QStringLiteral("tmp-archive"));
    ASSERT_TRUE(QDir().mkpath(temporary + QStringLiteral("/clips")) && QDir().mkpath(sibling));
    ASSERT_TRUE(QFile::link(temporary, root.filePath(QStringLiteral("link"))));

    struct Case {
        QString source;
        bool trash;
    };
    // Directly inside, in a subfolder, through the link and through ".." all hide the trash
    // button; a sibling whose name only begins with "tmp" and the parent folder keep it.
    const Case cases[] = {
        {temporary + QStringLiteral("/clipboard.png"), false},
        {temporary + QStringLiteral("/clips/sample.png"), false},
        {root.filePath(QStringLiteral("link/clipboard.png")), false},
        {temporary + QStringLiteral("/../tmp/clipboard.png"), false},
        {sibling + QStringLiteral("/clipboard.png"), true},
        {root.filePath(QStringLiteral("clipboard.png")), true},
    };
    for (const Case& c : cases) {
        const auto model = GalleryCardModel::of(completed(MediaKind::image, c.source, 100), temporary);
        EXPECT_EQ(model.buttons.contains(Button::trash), c.trash) << qPrintable(c.source);
    }

    // An original already moved to the trash loses the button even outside the temporary folder.
    CompressionTaskItem trashed = completed(MediaKind::image, root.filePath(QStringLiteral("photo.png")), 100);
    trashed.originalMovedToTrash = true;
    EXPECT_FALSE(GalleryCardModel::of(trashed, temporary).buttons.contains(Button::trash));
}

} // namespace
