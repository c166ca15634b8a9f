#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/PrivateTemporaryFolder.h"
#include "TamsioMac/Services/AnalyticsService.h"
#include "TamsioMac/Services/ClipboardService.h"
#include "TamsioMac/Services/DesktopFileRevealer.h"
#include "TamsioMac/Services/InstanceChannel.h"
#include "TamsioMac/Services/PortalColorScheme.h"
#include "TamsioMac/Services/ThumbnailService.h"
#include "TamsioMac/Services/WatchFolderService.h"
#include "TamsioMac/Services/X11/X11GlobalTriggers.h"
#include "TamsioMac/Services/X11/X11WindowPinning.h"
#include "TamsioMac/Views/FileDialogOpenPanel.h"
#include "TamsioMac/Views/FloatingPanels.h"
#include "TamsioMac/Views/TamsioMacApp.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Platform/System/LargeAllocationReuse.h"
#include "VideoCore/Platform/System/PartialFileJournal.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Platform/System/TerminationSignals.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

namespace {

constexpr char usage[] =
    "Usage: tamsio [--help | --version | --toggle-shelf]\n"
    "Opens the Tamsio window. Launched again while running, it brings the running window back.\n"
    "  --toggle-shelf  shows or hides the drop shelf of the running app (for a desktop shortcut)\n";

// The floating panels must stay above other windows and never take focus, which Wayland does not
// let a program arrange: prefer XWayland's X11 unless the user chose a platform.
void preferX11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char* argv[]) {
    // Memory that worker threads free goes back to the system once the queue is cleared.
    VideoCore::limitHeapArenas(TamsioMac::MacAppState::heapArenas);
    VideoCore::ImageCompressor::setThreadsPerOperation(TamsioMac::MacAppState::imageThreadsPerOperation());
    bool toggleShelf = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--toggle-shelf")) {
            toggleShelf = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::fputs("tamsio 1.0.0\n", stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
    }

    // Outputs, previews and clipboard images stay out of other users' reach.
    std::error_code error;
    const auto systemTemporary = std::filesystem::temp_directory_path(error);
    const auto privateFolder = TamsioMac::preparePrivateTemporaryFolder(error ? "/tmp" : systemTemporary);
    if (!privateFolder) {
        std::fputs("tamsio: cannot make a private temporary folder\n", stderr);
        return 1;
    }
    VideoCore::setTemporaryDirectory(*privateFolder);

    preferX11();
    // The compare sheet's players: Qt's FFmpeg media backend of this release crashes on HEVC with
    // sound where no audio device exists; GStreamer plays both codecs either way.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsio"));
    QApplication::setApplicationName(QStringLiteral("Tamsio"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setDesktopFileName(QStringLiteral("tamsio"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    TamsioMac::InstanceChannel channel(TamsioMac::InstanceChannel::defaultServerName(*privateFolder));
    const QString command = toggleShelf ? QStringLiteral("toggle-shelf") : QStringLiteral("activate");
    if (channel.handOverOrListen({{QStringLiteral("command"), command}})) return 0;
    // A run that was killed left its partial outputs behind; this run journals its own for the next
    // one, and removes them itself when asked to end, as the command line does.
    VideoCore::removeTemporaryFilesOfEndedRuns(*privateFolder);
    VideoCore::startTemporaryFileJournal(*privateFolder);
    VideoCore::removeTemporaryFilesOnTerminationSignals();

    TamsioMac::X11WindowPinning windows;
    TamsioMac::TimerScheduler scheduler;
    auto services = TamsioMac::MacAppServices::inactive();
    services.windows = &windows;
    services.thumbnails = &TamsioMac::ThumbnailService::shared();
    services.analytics = &TamsioMac::AnalyticsService::shared();
    // Copied pictures are saved where the engine keeps its temporary files: the app's private folder.
    services.makeClipboard = [] {
        return std::make_unique<TamsioMac::ClipboardService>(
            QGuiApplication::clipboard(), QString::fromStdString(VideoCore::temporaryDirectory().string()));
    };
    services.makeWatchFolder = [&scheduler] { return std::make_unique<TamsioMac::WatchFolderService>(scheduler); };
    TamsioMac::FileDialogOpenPanel openPanel;
    TamsioMac::DesktopFileRevealer fileViewer;
    TamsioMac::PortalColorScheme colorScheme;
    services.openPanel = &openPanel;
    services.fileViewer = &fileViewer;
    services.colorScheme = &colorScheme;
    // Made last, so the shelf reports to the analytics client chosen above.
    TamsioMac::FloatingPanels panels(scheduler, fileViewer, *services.analytics,
                                     &TamsioMac::X11GlobalTriggers::forSession);
    services.resultCard = &panels.resultCard();
    services.dropShelf = &panels.dropShelf();
    TamsioMac::TamsioMacApp app(std::move(services), scheduler);
    openPanel.setParent(app.mainWindow());
    app.watchDesktop(panels.globalTriggers());
    QObject::connect(&channel, &TamsioMac::InstanceChannel::messageReceived, &app,
                     &TamsioMac::TamsioMacApp::handleInstanceMessage);
    app.showMainWindow();
    if (toggleShelf) app.toggleDropShelf();
    return QApplication::exec();
}
