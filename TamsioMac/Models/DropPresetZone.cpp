/*
 * Gives each drop-shelf zone its subtitle. The size zone uses a fixed text and the others use
 * localized keys; the last case also serves as the fallback.
 */
#include "TamsioMac/Models/DropPresetZone.h"

#include "TamsioMac/Models/AppStrings.h"

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {

QString subtitle(DropPresetZone value) {
    switch (value) {
    case DropPresetZone::fit10MB: return u"GitHub / Discord"_s;
    case DropPresetZone::movToMP4: return localized(u"dropzone.mov_sub");
    case DropPresetZone::smartShrink: return localized(u"dropzone.smart_sub");
    case DropPresetZone::downscale50: break;
    }
    return localized(u"dropzone.half_sub");
}

} // namespace TamsioMac
