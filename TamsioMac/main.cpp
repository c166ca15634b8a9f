#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/PrivateTemporaryFolder.h"
#include "TamsioMac/Services/ClipboardService.h"
#include "TamsioMac/Services/ThumbnailService.h"
#include "TamsioMac/Services/X11/X11WindowPinning.h"
#include "TamsioMac/Views/MainWindow.h"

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
    // Without a private folder, copied pictures are not saved (and so not taken) at all.
    services.makeClipboard = [temporaryFolder = TamsioMac::privateTemporaryFolder().value_or(QString())] {
        return std::make_unique<TamsioMac::ClipboardService>(QGuiApplication::clipboard(), temporaryFolder);
    };
    TamsioMac::MacAppState state(std::move(services));

    TamsioMac::MainWindow mainWindow(state);
    mainWindow.show();
    return QApplication::exec();
}
