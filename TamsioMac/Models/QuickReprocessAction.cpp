/*
 * Turns each kind of quick action into its short label by visiting the action's variant with one
 * lambda per alternative. Numeric payloads are cut toward zero before printing. Each enum switch
 * returns its last case after the switch, so a value outside the cases gets that label too.
 */
#include "TamsioMac/Models/QuickReprocessAction.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {
namespace {

// A payload truncated toward zero, in decimal digits.
QString truncatedDigits(double value) {
    // Truncates instead of rounding, so 9.9 reads 9. A zero result is replaced by 0.0, so -0.4
    // prints "0" and not "-0".
    const double whole = std::trunc(value);
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

// Joins the lambdas into one callable, so std::visit picks the overload that matches the held
// alternative.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

} // namespace

QString QuickReprocessAction::label() const {
    using VideoCore::AudioCompressionPreset;
    using VideoCore::ImageOutputFormat;
    using VideoCore::PDFCompressionPreset;
    using VideoCore::VideoCodecChoice;
    return std::visit(
        Overloaded{
            [](const VideoTargetMB& a) { return u"≤"_s + truncatedDigits(a.megabytes) + u"MB"_s; },
            [](const VideoCodec& a) { return a.codec == VideoCodecChoice::hevc ? u"HEVC"_s : u"MP4"_s; },
            [](const ImageFormat& a) {
                switch (a.format) {
                case ImageOutputFormat::smart: return u"Smart"_s;
                case ImageOutputFormat::jpeg: return u"JPG"_s;
                case ImageOutputFormat::heic: return u"HEIC"_s;
                case ImageOutputFormat::png: break;
                }
                return u"PNG"_s;
            },
            [](const ImageScale& a) { return truncatedDigits(a.factor * 100) + u"%↓"_s; },
            [](const PDFPreset& a) {
                switch (a.preset) {
                case PDFCompressionPreset::highQuality: return u"200 DPI"_s;
                case PDFCompressionPreset::balanced: return u"150 DPI"_s;
                case PDFCompressionPreset::maxSpace: break;
                }
                return u"Compact"_s;
            },
            [](const AudioPreset& a) {
                switch (a.preset) {
                case AudioCompressionPreset::highQuality: return u"192k"_s;
                case AudioCompressionPreset::balanced: return u"128k"_s;
                case AudioCompressionPreset::voiceCompact: break;
                }
                return u"64k"_s;
            },
            [](const VideoLosslessMP4&) { return u"MOV→MP4"_s; },
            [](const VideoExtractM4A&) { return u"M4A"_s; },
        },
        value_);
}

} // namespace TamsioMac
