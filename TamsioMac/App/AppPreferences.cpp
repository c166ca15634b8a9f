#include "TamsioMac/App/AppPreferences.h"

namespace TamsioMac {

std::unique_ptr<QSettings> openPreferences() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tamsio"),
                                       QStringLiteral("Tamsio"));
}

} // namespace TamsioMac
