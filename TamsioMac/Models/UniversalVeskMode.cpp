/*
 * Gives each compression mode its localized short title and subtitle from the string table.
 */
#include "TamsioMac/Models/UniversalVeskMode.h"

#include "TamsioMac/Models/AppStrings.h"

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {

QString shortTitle(UniversalVeskMode value) {
    switch (value) {
    case UniversalVeskMode::smartVesk: return localized(u"umode.smart");
    case UniversalVeskMode::targetMB: return localized(u"umode.target");
    // The archive case breaks out to the return after the switch, which also answers any value
    // outside the three enumerators, so every path returns a string.
    case UniversalVeskMode::highQualityArchive: break;
    }
    return localized(u"umode.archive");
}

QString subtitle(UniversalVeskMode value) {
    switch (value) {
    case UniversalVeskMode::smartVesk: return localized(u"umode.smart.sub");
    case UniversalVeskMode::targetMB: return localized(u"umode.target.sub");
    case UniversalVeskMode::highQualityArchive: break;
    }
    return localized(u"umode.archive.sub");
}

} // namespace TamsioMac
