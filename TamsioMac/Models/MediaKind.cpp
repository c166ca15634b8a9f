/*
 * Sorts files into four media kinds by extension and supplies the quick actions offered for each
 * kind. Each extension set is a function-local static built on first use; the image and audio sets
 * are copied once from the engine compressors' lists. detectMediaKind checks the sets in a fixed
 * order, so an extension held by more than one set gets the first matching kind.
 */
#include "TamsioMac/Models/MediaKind.h"

#include "TamsioMac/Models/QuickReprocessAction.h"
#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Image/ImageCompressor.h"

namespace TamsioMac {
namespace {

// Converts the engine's standard-string extensions into a QSet<QString>, sized up front to the
// number of entries.
template <typename Set>
QSet<QString> textSet(const Set& extensions) {
    QSet<QString> set;
    set.reserve(static_cast<qsizetype>(extensions.size()));
    for (const auto& extension : extensions) set.insert(QString::fromStdString(extension));
    return set;
}

} // namespace

const QSet<QString>& supportedVideoExtensions() {
    // WebM too: the desktop's screen recorders write it.
    static const QSet<QString> set{"mov", "mp4", "m4v", "qt", "3gp", "webm"};
    return set;
}

const QSet<QString>& supportedImageExtensions() {
    static const QSet<QString> set = textSet(VideoCore::ImageCompressor::supportedExtensions());
    return set;
}

const QSet<QString>& supportedPDFExtensions() {
    static const QSet<QString> set{"pdf"};
    return set;
}

const QSet<QString>& supportedAudioExtensions() {
    static const QSet<QString> set = textSet(VideoCore::AudioCompressor::supportedExtensions());
    return set;
}

std::optional<MediaKind> detectMediaKind(const QUrl& url) {
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name with no dot is tested as an empty extension. For "clip.final.MOV", only "mov", after
    // the last dot, is checked.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (supportedVideoExtensions().contains(extension)) return MediaKind::video;
    if (supportedImageExtensions().contains(extension)) return MediaKind::image;
    if (supportedPDFExtensions().contains(extension)) return MediaKind::pdf;
    if (supportedAudioExtensions().contains(extension)) return MediaKind::audio;
    return std::nullopt;
}

const QList<QuickReprocessAction>& defaultFormatBarActions(MediaKind kind) {
    using A = QuickReprocessAction;
    // Each list is built once and returned by reference, so every caller sees the same actions in
    // the same order.
    static const QList<A> video{A::videoTargetMB(10), A::videoTargetMB(5), A::videoLosslessMP4(),
                                A::videoCodec(VideoCore::VideoCodecChoice::hevc), A::videoExtractM4A()};
    static const QList<A> image{A::imageFormat(VideoCore::ImageOutputFormat::jpeg),
                                A::imageFormat(VideoCore::ImageOutputFormat::heic),
                                A::imageFormat(VideoCore::ImageOutputFormat::png), A::imageScale(0.75),
                                A::imageScale(0.5)};
    static const QList<A> pdf{A::pdfPreset(VideoCore::PDFCompressionPreset::highQuality),
                              A::pdfPreset(VideoCore::PDFCompressionPreset::balanced),
                              A::pdfPreset(VideoCore::PDFCompressionPreset::maxSpace)};
    static const QList<A> audio{A::audioPreset(VideoCore::AudioCompressionPreset::highQuality),
                                A::audioPreset(VideoCore::AudioCompressionPreset::balanced),
                                A::audioPreset(VideoCore::AudioCompressionPreset::voiceCompact)};
    switch (kind) {
    case MediaKind::video: return video;
    case MediaKind::image: return image;
    case MediaKind::pdf: return pdf;
    // Audio is returned after the switch, which also covers any value outside the four cases.
    case MediaKind::audio: break;
    }
    return audio;
}

} // namespace TamsioMac
