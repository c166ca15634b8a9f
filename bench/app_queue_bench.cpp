// The desktop app's processing queue, measured two ways in one run:
//  1. The GUI thread's longest stall while a 1080p video, a 12-megapixel photo and a 20-page PDF
//     run through the queue, against one frame at 60 Hz (16 ms).
//  2. The queue's overhead on 20 small photos: the time through MacAppState (intake, queue,
//     placement, completion) as a ratio to calling the image compressor directly on the same files.
//
// Usage: app_queue_bench [work folder]   (default: a new folder in the temporary directory)
#include "BenchProcess.h"
#include "TamsioMac/App/MacAppState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void mustRun(const std::vector<std::string>& argv) {
    std::string errors;
    if (TamsioBench::run(argv, &errors) != 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", argv.front().c_str(), errors.c_str());
        std::exit(1);
    }
}

void makeDocument(const fs::path& path, int pages) {
    QPdfWriter writer(QString::fromStdString(path.string()));
    writer.setResolution(150);
    QPainter painter(&writer);
    QImage picture(900, 600, QImage::Format_RGB32);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + page * 13) % 256, (y * 5 + x) % 256, (x ^ y ^ page) % 256));
        painter.setFont(QFont(QStringLiteral("serif"), 11));
        painter.drawText(100, 150, QStringLiteral("Page %1 of the benchmark deck").arg(page + 1));
        painter.drawImage(QRect(100, 250, 1000, 667), picture);
    }
}

QUrl urlOf(const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

// Runs the event loop until the queue is idle; returns the longest gap between ticks of a 1 ms
// timer on the GUI thread, in milliseconds.
double runQueue(TamsioMac::MacAppState& state, const QList<QUrl>& urls) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    state.enqueueURLs(urls);
    while (state.isProcessingQueue()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return static_cast<double>(longest) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("app-queue-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "config");
    // The app's preferences and statistics go to the work folder, never the user's own.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((work / "config").string()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const fs::path sources = work / "sources";
    fs::create_directories(sources / "small");
    std::printf("making fixtures in %s\n", work.c_str());
    mustRun({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "4", "-c:v", "libx264",
             "-b:v", "12M", "-pix_fmt", "yuv420p", (sources / "clip.mp4").string()});
    mustRun({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=4000x3000", "-frames:v", "1", "-q:v", "2",
             (sources / "photo.jpg").string()});
    makeDocument(sources / "deck.pdf", 20);
    QList<QUrl> small;
    for (int index = 0; index < 20; ++index) {
        const auto path = sources / "small" / ("p" + std::to_string(index) + ".jpg");
        mustRun({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=800x600", "-vf",
                 "noise=alls=" + std::to_string(20 + index), "-frames:v", "1", "-q:v", "2", path.string()});
        small.append(urlOf(path));
    }

    auto services = TamsioMac::MacAppServices::inactive();
    TamsioMac::MacAppState state(services);
    state.setShowFloatingHUD(false);
    state.setAutoCopyToClipboard(false);

    const double stall = runQueue(state, {urlOf(sources / "clip.mp4"), urlOf(sources / "photo.jpg"), urlOf(sources / "deck.pdf")});
    for (const auto& item : state.items())
        std::printf("  %-10s %s\n", qPrintable(item.fileName),
                    qPrintable(item.detailBadge.value_or(item.status.message())));
    std::printf("GUI thread's longest stall: %.1f ms (one frame: 16 ms) -> %s\n", stall, stall <= 16 ? "within a frame" : "OVER");

    // Direct: the engine on the same files, one after the other, outputs thrown away.
    const VideoCore::ImageCompressor compressor;
    const TamsioMac::RequestSettings settings;
    QElapsedTimer clock;
    double direct = 1e300;
    double queued = 1e300;
    for (int round = 0; round < 3; ++round) {
        clock.start();
        for (const QUrl& url : small) {
            TamsioMac::CompressionTaskItem item;
            item.sourceURL = url;
            item.mediaKind = TamsioMac::MediaKind::image;
            const auto result = compressor.compress(TamsioMac::filePath(url), TamsioMac::buildImageRequest(item, settings).request);
            fs::remove(result.outputURL);
        }
        direct = std::min(direct, clock.nsecsElapsed() / 1e6);

        state.clearCompleted();
        clock.start();
        runQueue(state, small);
        queued = std::min(queued, clock.nsecsElapsed() / 1e6);
        for (const auto& entry : fs::directory_iterator(sources / "small"))
            if (entry.path().filename().string().find("_vesk") != std::string::npos) fs::remove(entry.path());
    }
    std::printf("20 small photos, best of 3: direct %.1f ms, through the queue %.1f ms, ratio %.3f (aim: under 1.1)\n",
                direct, queued, queued / direct);
    if (argc <= 1) fs::remove_all(work);
    return 0;
}
