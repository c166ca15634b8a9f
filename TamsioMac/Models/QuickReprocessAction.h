#pragma once

#include "VideoCore/Audio/AudioCompressionPreset.h"
#include "VideoCore/Image/ImageOutputFormat.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/PDF/PDFCompressionPreset.h"

#include <QString>

#include <variant>

namespace TamsioMac {

// A one-click re-run of a finished item with one setting changed. Its identity in lists is its
// label, while equality compares the case and the payload.
class QuickReprocessAction {
public:
    struct VideoTargetMB {
        double megabytes;
        bool operator==(const VideoTargetMB&) const = default;
    };
    struct VideoCodec {
        VideoCore::VideoCodecChoice codec;
        bool operator==(const VideoCodec&) const = default;
    };
    struct ImageFormat {
        VideoCore::ImageOutputFormat format;
        bool operator==(const ImageFormat&) const = default;
    };
    struct ImageScale {
        double factor;
        bool operator==(const ImageScale&) const = default;
    };
    struct PDFPreset {
        VideoCore::PDFCompressionPreset preset;
        bool operator==(const PDFPreset&) const = default;
    };
    struct AudioPreset {
        VideoCore::AudioCompressionPreset preset;
        bool operator==(const AudioPreset&) const = default;
    };
    struct VideoLosslessMP4 {
        bool operator==(const VideoLosslessMP4&) const = default;
    };
    struct VideoExtractM4A {
        bool operator==(const VideoExtractM4A&) const = default;
    };
    using Value = std::variant<VideoTargetMB, VideoCodec, ImageFormat, ImageScale, PDFPreset, AudioPreset,
                               VideoLosslessMP4, VideoExtractM4A>;

    static QuickReprocessAction videoTargetMB(double megabytes) { return {VideoTargetMB{megabytes}}; }
    static QuickReprocessAction videoCodec(VideoCore::VideoCodecChoice codec) { return {VideoCodec{codec}}; }
    static QuickReprocessAction imageFormat(VideoCore::ImageOutputFormat format) { return {ImageFormat{format}}; }
    static QuickReprocessAction imageScale(double factor) { return {ImageScale{factor}}; }
    static QuickReprocessAction pdfPreset(VideoCore::PDFCompressionPreset preset) { return {PDFPreset{preset}}; }
    static QuickReprocessAction audioPreset(VideoCore::AudioCompressionPreset preset) { return {AudioPreset{preset}}; }
    static QuickReprocessAction videoLosslessMP4() { return {VideoLosslessMP4{}}; }
    static QuickReprocessAction videoExtractM4A() { return {VideoExtractM4A{}}; }

    // Needed by Qt's containers and meta-types; the value is that of videoLosslessMP4().
    QuickReprocessAction() : value_(VideoLosslessMP4{}) {}

    const Value& value() const noexcept { return value_; }
    // The payload when the action is of case T, else null.
    template <typename T>
    const T* as() const noexcept { return std::get_if<T>(&value_); }

    // A literal, never looked up: "≤10MB", "HEVC", "JPG", "75%↓", "150 DPI", "128k", "MOV→MP4", "M4A".
    QString label() const;
    QString id() const { return label(); }

    bool operator==(const QuickReprocessAction&) const = default;

private:
    QuickReprocessAction(Value value) : value_(value) {}
    Value value_;
};

} // namespace TamsioMac
