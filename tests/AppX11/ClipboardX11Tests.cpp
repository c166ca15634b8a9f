/*
 * Checks on the X server that the clipboard service hands each outside copy, whether a file's URL
 * list or raw PNG bytes, to the monitoring callback with its media kind, and that it does not take
 * back its own copy. xclip plays the other program. The service polls through a
 * ManualRepeatingTimer fired by hand, so each step first waits for changeCount to move and only
 * then fires. Firing earlier would poll before the change had landed.
 */
#include "AppSupport/ManualRepeatingTimer.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/Services/ClipboardService.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>

#include <filesystem>
#include <functional>
#include <memory>

using namespace TamsioMac;
using namespace TamsioTest;

namespace {

// Runs the event loop until `done` (a generous watchdog only).
void waitUntil(const std::function<bool()>& done) {
    // Thirty seconds at most, and each pass processes events for no more than 50 ms, so `done` is
    // checked again often.
    QDeadlineTimer watchdog(30'000);
    while (!done() && !watchdog.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Another program takes the clipboard with `bytes` of type `type`, as a file manager or a
// screenshot tool would; xclip stays in the background to serve them.
void xclipCopies(const QString& type, const QByteArray& bytes) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-i"});
    xclip.write(bytes);
    xclip.closeWriteChannel();
    // Closing the write channel lets xclip see the end of its input. An ASSERT here ends only this
    // helper, not the calling test.
    ASSERT_TRUE(xclip.waitForFinished(30'000));
}

// What another program pastes; our own process serves the request meanwhile.
QByteArray xclipPastes(const QString& type) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-o"});
    // waitForFinished would block the event loop that has to answer xclip's selection request, so
    // the loop keeps running until xclip exits.
    waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
    return xclip.readAllStandardOutput();
}

TEST(ClipboardOnX11, TakesCopiesOfOtherProgramsButNeverItsOwn) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TemporaryFolder files, temporary;
    const auto video = files / "Recording.mov";
    writeFile(video, "");
    // The empty file grows to 3,000,000 bytes, so the video has a real size.
    std::filesystem::resize_file(video, 3'000'000);
    const QUrl videoURL = QUrl::fromLocalFile(QString::fromStdString(video.string()));

    auto timer = std::make_unique<ManualRepeatingTimer>();
    // The raw pointer stays usable after ownership moves into the service, as long as the service
    // lives.
    ManualRepeatingTimer* clock = timer.get();
    ClipboardService service(QGuiApplication::clipboard(), QString::fromStdString(temporary.path().string()),
                             std::move(timer));
    std::vector<std::pair<QUrl, MediaKind>> taken;
    service.startMonitoring([&](const QUrl& url, MediaKind kind) { taken.push_back({url, kind}); });

    auto count = service.changeCount();
    xclipCopies(QStringLiteral("text/uri-list"), videoURL.toEncoded() + "\r\n");
    waitUntil([&] { return service.changeCount() != count; });
    clock->fire();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].first, videoURL);
    EXPECT_EQ(taken[0].second, MediaKind::video);

    const QByteArray png(600'000, 'p');
    count = service.changeCount();
    xclipCopies(QStringLiteral("image/png"), png);
    waitUntil([&] { return service.changeCount() != count; });
    clock->fire();
    ASSERT_EQ(taken.size(), 2u);
    // Raw image data has no file, so the service writes it under a Clipboard_Screenshot_ name. The
    // byte comparison shows the data went through unchanged.
    EXPECT_TRUE(taken[1].first.fileName().startsWith(QStringLiteral("Clipboard_Screenshot_")));
    EXPECT_EQ(readFile(taken[1].first.toLocalFile().toStdString()), png.toStdString());

    service.copyCompressedFile(videoURL, MediaKind::video);
    // Pasting the GNOME file target yields "copy\n" followed by the encoded URL.
    EXPECT_EQ(xclipPastes(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + videoURL.toEncoded());
    // The poll that follows our own copy must add no third entry.
    clock->fire();
    EXPECT_EQ(taken.size(), 2u) << "our own copy was taken back in";
}

} // namespace
