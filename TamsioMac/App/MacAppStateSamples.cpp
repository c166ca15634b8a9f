// The sample demos: a sample video, screenshot or document is made off the GUI thread, put under
// its fixed name in the app's temporary folder and queued like a dropped file.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/App/SampleMedia.h"
#include "TamsioMac/Models/RawValueText.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <chrono>

namespace TamsioMac {

namespace {

// What a sample's making reports back: the file, or the text for the banner, or neither (a
// screenshot or document that failed ends silently).
struct SampleOutcome {
    std::optional<std::filesystem::path> file;
    std::optional<QString> notice;
};

QUrl urlOfPath(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

SampleOutcome makeSampleVideo(const VideoCore::SyntheticVideoGenerator& generator, const std::filesystem::path& folder) {
    std::filesystem::path generated;
    try {
        generated = generator.generateSampleVideo(1920, 1080, 60, 3.5, 22'000'000, false, true, 2,
                                                  VideoCore::Date(std::chrono::seconds(1'735'689'600)));
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
    // Renaming over the earlier run's file replaces it in one step, in the same folder.
    const auto destination = folder / sampleVideoFileName;
    std::error_code error;
    std::filesystem::rename(generated, destination, error);
    if (error) return {std::nullopt, QString::fromStdString(error.message())};
    // It now stands under the sample's own name and stays there for the queue and the next run.
    VideoCore::forgetTemporaryFile(generated);
    return {destination, std::nullopt};
}

} // namespace

void MacAppState::runSampleVideoDemo() {
    const auto generator = sampleGenerator_;
    runSampleDemo(MediaKind::video, [generator](const std::filesystem::path& folder) {
        return makeSampleVideo(generator, folder);
    });
}

void MacAppState::runSampleScreenshotDemo() {
    runSampleDemo(MediaKind::image, [](const std::filesystem::path& folder) {
        return SampleOutcome{createSampleRetinaPNG(folder), std::nullopt};
    });
}

void MacAppState::runSamplePDFDemo() {
    runSampleDemo(MediaKind::pdf, [](const std::filesystem::path& folder) {
        return SampleOutcome{createSampleHeavyPDF(folder), std::nullopt};
    });
}

template <typename Make>
void MacAppState::runSampleDemo(MediaKind kind, Make make) {
    // One sample at a time, whichever demo asks: a second click meanwhile is ignored.
    if (isGeneratingSample_) return;
    services_.analytics->track(QStringLiteral("sample_demo_run"), {{QStringLiteral("kind"), rawValueText(kind)}});
    setIsGeneratingSample(true);

    const QPointer<MacAppState> state(this);
    startBehindTheWindow(jobThreads(), [state, kind, make, folder = VideoCore::temporaryDirectory()] {
        SampleOutcome outcome;
        try {
            outcome = make(folder);
        } catch (...) {
            // Nothing was made; the demo ends without a notice, as a failed drawing does.
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, kind, outcome = std::move(outcome)] {
                if (state) state->finishSampleDemo(kind, outcome.file, outcome.notice);
            },
            Qt::QueuedConnection);
    });
}

void MacAppState::finishSampleDemo(MediaKind kind, const std::optional<std::filesystem::path>& file,
                                   const std::optional<QString>& notice) {
    if (notice) setBannerNotice(*notice);
    if (file) {
        if (queue_.add({{urlOfPath(*file), kind}}, {}) > 0) {
            startQueueIfNeeded();
        } else {
            // Made for this demo alone: nothing else would ever remove it.
            std::error_code ignored;
            std::filesystem::remove(*file, ignored);
            setBannerNotice(queueFullNotice(1));
        }
    }
    setIsGeneratingSample(false);
}

} // namespace TamsioMac
