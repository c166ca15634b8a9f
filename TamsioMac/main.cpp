#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Services/ClipboardService.h"
#include "TamsioMac/Services/ThumbnailService.h"
#include "TamsioMac/Services/X11/X11WindowPinning.h"
#include "TamsioMac/Views/MainWindow.h"
#include "VideoCore/Platform/TemporaryFiles.h"

#include <QApplication>
#include <QClipboard>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsio"));
    QApplication::setApplicationName(QStringLiteral("Tamsio"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    TamsioMac::X11WindowPinning windows;
    auto services = TamsioMac::MacAppServices::inactive();
    services.windows = &windows;
    services.thumbnails = &TamsioMac::ThumbnailService::shared();
    // Copied pictures are saved where the engine keeps its temporary files: the app's private folder.
    services.makeClipboard = [] {
        return std::make_unique<TamsioMac::ClipboardService>(
            QGuiApplication::clipboard(), QString::fromStdString(VideoCore::temporaryDirectory().string()));
    };
    TamsioMac::MacAppState state(std::move(services));

    TamsioMac::MainWindow mainWindow(state);
    mainWindow.show();
    return QApplication::exec();
}
