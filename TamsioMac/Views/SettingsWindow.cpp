#include "TamsioMac/Views/SettingsWindow.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/WindowHeading.h"

#include <QVBoxLayout>

namespace TamsioMac {

SettingsWindow::SettingsWindow(MacAppState& state, QWidget* parent) : QWidget(parent, Qt::Window), state_(state) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Tamsio ") + localized(u"toolbar.settings"));
    resize(defaultSize);

    // The tabs and panes fill this place; until they do, the window says only what it is.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeWindowHeading(localized(u"toolbar.settings"), QStringLiteral("settingsHeading"), this));
}

} // namespace TamsioMac
