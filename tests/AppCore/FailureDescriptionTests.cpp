// What a failed card and the preview banner say when the engine could not read a file: words a
// person can act on instead of a library's text after the whole path; the engine's own messages
// and failures about other files keep their text.
#include "AppSupport/FakeServices.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/EngineRequests.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/System/SourceFile.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>

#include <cerrno>

namespace {

namespace fs = std::filesystem;
using namespace TamsioMac;
using VideoCore::PlatformError;
using VideoCore::SourceFileError;

// FFmpeg's "Invalid data found when processing input", a tag rather than a system error.
constexpr int ffmpegInvalidData = -1094995529;

// Library errors about the source are turned into localized texts by their error code. Invalid
// data and EINVAL become unreadable, ENOENT becomes file_gone, and EACCES or EPERM become
// no_permission. A link loop and a non-regular file keep their own words but lose the path.
// Failures about another file keep their full text, even one whose path merely starts with the
// source's. So does the engine's own message.
TEST(FailureDescription, ASourceTheLibrariesCouldNotReadIsSaidInWordsAndOtherErrorsKeepTheirText) {
    const fs::path source = "/home/someone/Media/bad clip.mp4";
    // The 120-character name checks that a path too long to show is still matched and replaced.
    const fs::path longSource = "/home/someone/Media/" + std::string(120, 'x') + ".mp4";
    using Error = std::shared_ptr<const std::exception>;
    // FFmpeg's failure to open the source, as its input reports it.
    const auto fromFFmpeg = [&](const std::string& text, int code) -> Error {
        // FFmpeg's errors carry the source path through describingSource, the "FFmpeg" domain and
        // a negative code, as in -ENOENT.
        return std::make_shared<PlatformError>(VideoCore::describingSource(source, text), "FFmpeg", code);
    };
    // Only ENOENT gets the missingFile kind. The EPERM case is therefore Kind::other, yet it is
    // still expected to become no_permission.
    const auto fromOpening = [](const fs::path& path, int code, const char* problem) -> Error {
        return std::make_shared<SourceFileError>(path, code, problem,
                                                 code == ENOENT ? SourceFileError::Kind::missingFile
                                                                : SourceFileError::Kind::other);
    };
    struct Case {
        const char* name;
        Error error;
        fs::path source;
        QString expected;
    };
    const Case cases[] = {
        {"damaged, from FFmpeg", fromFFmpeg("Invalid data found when processing input", ffmpegInvalidData), source,
         localized(u"failure.unreadable")},
        {"not a format FFmpeg takes", fromFFmpeg("Invalid argument", -EINVAL), source, localized(u"failure.unreadable")},
        {"gone, from FFmpeg", fromFFmpeg("No such file or directory", -ENOENT), source, localized(u"failure.file_gone")},
        {"gone, from the opening", fromOpening(source, ENOENT, "No such file or directory"), source,
         localized(u"failure.file_gone")},
        {"no permission, from FFmpeg", fromFFmpeg("Permission denied", -EACCES), source,
         localized(u"failure.no_permission")},
        {"no permission, from the opening", fromOpening(source, EPERM, "Operation not permitted"), source,
         localized(u"failure.no_permission")},
        {"a path longer than is shown", fromOpening(longSource, ENOENT, "No such file or directory"), longSource,
         localized(u"failure.file_gone")},
        {"a loop of links keeps its words without the path",
         fromOpening(source, ELOOP, "Too many levels of symbolic links: the links form a loop"), source,
         QStringLiteral("Too many levels of symbolic links: the links form a loop")},
        {"a link put at the name keeps its words without the path",
         std::make_shared<SourceFileError>(source, EINVAL, "Is a symbolic link, not a regular file",
                                           SourceFileError::Kind::notRegularFile),
         source, QStringLiteral("Is a symbolic link, not a regular file")},
        {"a folder at the name keeps its words without the path",
         std::make_shared<SourceFileError>(source, EINVAL, "Is a directory", SourceFileError::Kind::notRegularFile),
         source, QStringLiteral("Is a directory")},
        {"another file's failure",
         std::make_shared<PlatformError>("/tmp/tamsio-0/out.mp4: No space left on device", "POSIX", ENOSPC), source,
         QStringLiteral("/tmp/tamsio-0/out.mp4: No space left on device")},
        {"a file whose name starts the same",
         std::make_shared<PlatformError>(VideoCore::describingSource(source.string() + ".part", "Invalid argument"),
                                         "FFmpeg", -EINVAL),
         source, QString::fromStdString(source.string() + ".part: Invalid argument")},
        {"the engine's own message",
         std::make_shared<VideoCore::VideoCompressionError>(VideoCore::VideoCompressionError::noVideoTrack()), source,
         QStringLiteral("The selected file does not contain a readable video track.")},
    };
    // Comparing std::string copies makes gtest print both texts readably when they differ. The
    // case's name labels the failure.
    for (const Case& c : cases)
        EXPECT_EQ(failureDescription(*c.error, c.source).toStdString(), c.expected.toStdString()) << c.name;
}

// What the queue records for a failed item and the banner says of a failed preview, with the
// real engine.
class FailedCard : public ::testing::Test {
protected:
    // The cleared preferences are held in a member so they stay in place for the whole test. The
    // app state is built on fake services.
    void SetUp() override {
        preferences = TamsioTest::clearedPreferences();
        state = std::make_unique<MacAppState>(fakes.services());
    }
    // The queue is cancelled first, then the test waits up to 120 s for the global pool and
    // delivers pending events. Only after that is the state destroyed, so no running job or queued
    // event outlives the object it reports to.
    void TearDown() override {
        state->cancelQueue();
        QThreadPool::globalInstance()->waitForDone(120'000);
        QCoreApplication::processEvents();
        state.reset();
    }

    // root is declared first, so it is destroyed last, after the state that may still refer to
    // files inside it.
    TamsioTest::TemporaryFolder root;
    std::unique_ptr<QSettings> preferences;
    TamsioTest::FakeServices fakes;
    std::unique_ptr<MacAppState> state;
};

TEST_F(FailedCard, ADamagedVideoSaysSoWithoutThePath) {
    const fs::path bad = root / "bad.mp4";
    // 4096 copies of one byte make a file with an .mp4 name but no readable content, so the real
    // engine must fail on it.
    TamsioTest::writeFile(bad, std::string(4096, '\x5a'));
    state->enqueueURLs({fileURL(bad)}, std::nullopt, false, false, false);
    ASSERT_EQ(state->items().size(), 1);
    // The item must reach the failed state within 120 s. Its message must be the unreadable text
    // alone, with no path or library wording.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state->items().front().status.statusCase() == CompressionTaskItem::Status::Case::failed; }, 120'000));
    EXPECT_EQ(state->items().front().status.message().toStdString(), localized(u"failure.unreadable").toStdString());
}

// The item is marked as a completed video but its file was never written. The preview must fail
// and put the file_gone text in the banner.
TEST_F(FailedCard, APreviewOfAVideoThatIsGoneSaysSoInTheBanner) {
    CompressionTaskItem item;
    item.fileName = QStringLiteral("gone.mp4");
    item.sourceURL = fileURL(root / "gone.mp4");
    item.mediaKind = MediaKind::video;
    item.status = CompressionTaskItem::Status::completed();
    state->runFiveSecondPreview(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isGeneratingPreview(); }, 120'000));
    EXPECT_EQ(state->bannerNotice().value_or(QString()).toStdString(), localized(u"failure.file_gone").toStdString());
}

} // namespace
