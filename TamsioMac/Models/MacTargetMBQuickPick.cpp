/*
 * Gives each target-size pick its label. The three fixed sizes use literal texts naming their
 * limit, and custom, which is also the fallback for any other value, uses a localized key.
 */
#include "TamsioMac/Models/MacTargetMBQuickPick.h"

#include "TamsioMac/Models/AppStrings.h"

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {

QString label(MacTargetMBQuickPick value) {
    switch (value) {
    case MacTargetMBQuickPick::githubDiscord10: return u"GitHub / Discord · 10 MB"_s;
    case MacTargetMBQuickPick::email25: return u"Email · 25 MB"_s;
    case MacTargetMBQuickPick::slack50: return u"Slack / Web · 50 MB"_s;
    case MacTargetMBQuickPick::custom: break;
    }
    return localized(u"preset.custom_mb");
}

} // namespace TamsioMac
