/*
 * Maps each appearance mode to its localised name from the text table.
 */
#include "TamsioMac/Models/AppAppearanceMode.h"

#include "TamsioMac/Models/AppStrings.h"

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {

QString label(AppAppearanceMode value) {
    switch (value) {
    case AppAppearanceMode::system: return localized(u"appearance.system");
    case AppAppearanceMode::light: return localized(u"appearance.light");
    // dark leaves the switch and reaches the final return, which also covers any value outside the
    // three cases.
    case AppAppearanceMode::dark: break;
    }
    return localized(u"appearance.dark");
}

} // namespace TamsioMac
