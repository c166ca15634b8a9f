/*
 * Maps each output strategy to its localized label. The staging-only label is also returned for
 * any value outside the two cases.
 */
#include "TamsioMac/Models/OutputSaveStrategy.h"

#include "TamsioMac/Models/AppStrings.h"

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {

QString label(OutputSaveStrategy value) {
    switch (value) {
    case OutputSaveStrategy::besideSource: return localized(u"output.beside_source");
    case OutputSaveStrategy::stagingOnly: break;
    }
    return localized(u"output.staging_only");
}

} // namespace TamsioMac
