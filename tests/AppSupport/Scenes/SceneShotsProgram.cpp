// Pictures of the main window in the states a person meets, for looking at them: the empty
// window, a gallery with a card of every kind and status, and the custom target size, each in the
// light and the dark look at the narrowest width, the default size and a large one; then the
// settings window, the MCP set-up sheet unfolded, the result card over a bright picture and the
// drop shelf. Run it on a display (xvfb-run); it writes PNG files into the folder it is given and
// ends.

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/FloatingDropShelfView.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/MainWindow.h"
#include "TamsioMac/Views/MainWorkspaceView.h"
#include "TamsioMac/Views/SettingsWindow.h"
#include "TamsioMac/Views/TamsioMacApp.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace TamsioMac;
using Status = CompressionTaskItem::Status;

namespace {

CompressionTaskItem item(const char* name, MediaKind kind, std::int64_t bytes, Status status) {
    CompressionTaskItem made;
    made.fileName = QString::fromUtf8(name);
    made.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/someone/Media/") + made.fileName);
    made.mediaKind = kind;
    made.originalSizeBytes = bytes;
    made.status = std::move(status);
    return made;
}

// The status handed in is always replaced by completed. The output path is the source path with
// "_vesk" appended after the extension, as in "Scan.pdf_vesk".
CompressionTaskItem finished(CompressionTaskItem made, std::int64_t compressed, const char* badge,
                             std::optional<QuickReprocessAction> applied) {
    made.status = Status::completed();
    made.compressedSizeBytes = compressed;
    made.outputURL = QUrl::fromLocalFile(made.sourceURL.toLocalFile() + QStringLiteral("_vesk"));
    made.detailBadge = QString::fromUtf8(badge);
    made.appliedQuickAction = std::move(applied);
    return made;
}

// A 640 × 400 diagonal gradient with a translucent white disc, used as thumbnails and as the
// card's backdrop.
QImage picture(QColor from, QColor to) {
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 640, 400);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(420, 160), 90, 90);
    return image;
}

// About 200 ms of event processing, so queued layout and state updates land before a grab.
void settle() {
    for (int round = 0; round < 10; ++round) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application exists so the app's preferences and caches go to the scratch
    // folder, under folders named after the variables.
    QTemporaryDir scratch;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, scratch.filePath(QString::fromLatin1(variable)).toLocal8Bit());
    QApplication application(argc, argv);
    // Fusion gives the same look whatever the desktop's own style.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Checked after QApplication has taken its own options out of argc and argv, so the folder is
    // the first remaining argument.
    if (argc < 2) {
        std::fprintf(stderr, "usage: tamsio-scenes FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    TimerScheduler scheduler;
    TamsioMacApp app(MacAppServices::inactive(), scheduler);
    MacAppState& state = app.state();
    MainWindow* window = app.mainWindow();
    app.showMainWindow();

    // The Scan.pdf entry, 1000 bytes down to 996, shows an item whose saving is close to nothing.
    QList<CompressionTaskItem> gallery{
        finished(item("Screen Recording.mov", MediaKind::video, 48'200'000, Status::queued()), 9'400'000,
                 "H.264 \u00B7 MP4", QuickReprocessAction::videoTargetMB(10)),
        finished(item("Holiday photo with a very long name that will not fit.jpg", MediaKind::image, 6'400'000,
                      Status::queued()),
                 1'900'000, "JPG \u00B7 4032\u00D73024", std::nullopt),
        item("Quarterly report.pdf", MediaKind::pdf, 12'800'000, Status::running(0.4)),
        item("Interview.wav", MediaKind::audio, 52'000'000, Status::queued()),
        item("Broken clip.mp4", MediaKind::video, 3'100'000, Status::failed(localized(u"failure.unreadable"))),
        item("Icon.png", MediaKind::image, 24'000, Status::skippedAlreadySmall(QStringLiteral("Already compact"))),
        finished(item("Scan.pdf", MediaKind::pdf, 1'000, Status::queued()), 996, "PDF \u00B7 2p",
                 QuickReprocessAction::pdfPreset(VideoCore::PDFCompressionPreset::balanced)),
        finished(item("Voice memo.m4a", MediaKind::audio, 8'000'000, Status::queued()), 2'100'000,
                 "M4A \u00B7 128 kbps", QuickReprocessAction::audioPreset(VideoCore::AudioCompressionPreset::balanced)),
    };
    // Only the first two items get thumbnails; the others are drawn without one.
    ThumbnailMap thumbnails;
    thumbnails.insert(gallery[0].id, picture(QColor(30, 60, 110), QColor(200, 120, 60)));
    thumbnails.insert(gallery[1].id, picture(QColor(40, 120, 80), QColor(230, 220, 140)));

    const struct {
        const char* name;
        AppAppearanceMode mode;
    } looks[] = {{"light", AppAppearanceMode::light}, {"dark", AppAppearanceMode::dark}};
    const QSize sizes[] = {QSize(780, 520), QSize(880, 580), QSize(1440, 900)};
    for (const auto& look : looks) {
        state.setAppearanceMode(look.mode);
        for (const QSize& size : sizes) {
            window->resize(size);
            // For example, "-dark-880x580.png", which gives "gallery-dark-880x580.png".
            const QString suffix = QStringLiteral("-%1-%2x%3.png").arg(QLatin1String(look.name)).arg(size.width()).arg(size.height());
            const auto shoot = [&](const char* scene) {
                settle();
                const QString file = out.filePath(QLatin1String(scene) + suffix);
                if (!window->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            };

            // Every size starts by resetting the state, because the previous round ended in
            // custom-target mode with figures set.
            state.setItems({});
            state.setThumbnails({});
            state.setUniversalMode(UniversalVeskMode::smartVesk);
            CumulativeStats none;
            state.setStats(none);
            state.setBannerNotice(std::nullopt);
            shoot("empty");

            CumulativeStats saved;
            saved.totalBytesSaved = 1'234'000'000;
            state.setStats(saved);
            state.setItems(gallery);
            state.setThumbnails(thumbnails);
            state.setIsProcessingQueue(true);
            state.setBannerNotice(QStringLiteral("The result could not be placed beside its source. It is in /tmp/tamsio-1000/Tamsio_1a2b3c4d.mp4"));
            shoot("gallery");

            // The banner and the processing flag are cleared so the custom-target shot differs
            // only in its target controls.
            state.setBannerNotice(std::nullopt);
            state.setIsProcessingQueue(false);
            state.setUniversalMode(UniversalVeskMode::targetMB);
            state.setTargetMBPick(MacTargetMBQuickPick::custom);
            state.setCustomTargetMB(57);
            shoot("custom-target");
        }
    }

    for (const auto& look : looks) {
        state.setAppearanceMode(look.mode);
        const auto save = [&](QWidget* widget, const char* scene) {
            settle();
            const QString file = out.filePath(QLatin1String(scene) + QStringLiteral("-%1.png").arg(QLatin1String(look.name)));
            if (!widget->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        };
        // The tab is chosen before the window is shown so it opens on that tab.
        state.setSelectedSettingsTab(SettingsTab::mcpAndCLI);
        app.showSettingsWindow();
        save(app.settingsWindow(), "settings-mcp");
        app.settingsWindow()->hide();

        // The first loop left the window at its largest size.
        window->resize(880, 580);
        state.setActiveSheet(ActiveMacSheet::mcpSetup());
        settle();
        // With no sheet nothing is saved. If the button is not found, the sheet is saved folded.
        if (QDialog* sheet = window->workspace()->sheet()) {
            if (auto* unfold = sheet->findChild<KitButton*>(QStringLiteral("advancedManual"))) unfold->click();
            save(sheet, "mcp-sheet-unfolded");
            // Closed so the next look starts without it.
            sheet->reject();
        }

        ResultCardModel card;
        card.title = QStringLiteral("Screen Recording.mov");
        card.beforeText = QStringLiteral("48.2 MB");
        card.afterText = QStringLiteral("3.4 MB");
        card.detailText = QStringLiteral("H.264 \u00B7 MP4");
        // Matches the texts: 1 − 3.4 / 48.2 ≈ 0.929, which is 93 %.
        card.savedPct = 93;
        card.copiedToClipboard = true;
        card.outputURL = QUrl::fromLocalFile(QStringLiteral("/home/someone/Media/Screen Recording_vesk.mp4"));
        // A nearly white picture, to show the card over a bright background.
        card.thumbnail = picture(QColor(250, 250, 245), QColor(255, 236, 170));
        card.formatActions = {QuickReprocessAction::videoTargetMB(10),
                              QuickReprocessAction::videoCodec(VideoCore::VideoCodecChoice::hevc)};
        card.cardSize = ResultCardRules::cardSize(true, true);
        ResultCardPanel cardPanel;
        cardPanel.setCard(card, {});
        // The panel is sized from the card's fitted size and placed at (600, 300).
        cardPanel.setFrame(QRect(QPoint(600, 300), ResultCardRules::panelSize(cardPanel.fittedCardSize(card))));
        cardPanel.orderFront();
        save(&cardPanel, "result-card-bright");
        cardPanel.orderOut();

        DropShelfPanel shelf;
        shelf.setShelf({});
        // 564 wide at x = 438 puts the shelf's middle at 720, the centre of a 1440-wide screen.
        shelf.setFrame(QRect(438, 8, 564, shelf.fittedHeight()));
        shelf.orderFront();
        save(&shelf, "drop-shelf");
        shelf.orderOut();
    }
    // Returns without entering the event loop, so the program ends once the files are written.
    return 0;
}
