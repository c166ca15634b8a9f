#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Services/ThumbnailService.h"
#include "TamsioMac/Services/X11/X11WindowPinning.h"
#include "TamsioMac/Views/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamsio"));
    QApplication::setApplicationName(QStringLiteral("Tamsio"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    TamsioMac::X11WindowPinning windows;
    auto services = TamsioMac::MacAppServices::inactive();
    services.windows = &windows;
    services.thumbnails = &TamsioMac::ThumbnailService::shared();
    TamsioMac::MacAppState state(std::move(services));

    TamsioMac::MainWindow mainWindow(state);
    mainWindow.show();
    return QApplication::exec();
}
