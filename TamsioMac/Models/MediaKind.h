#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace TamsioMac {

class QuickReprocessAction;

// What kind of media a file is, found from its name alone.
enum class MediaKind { video, image, pdf, audio };

const QSet<QString>& supportedVideoExtensions();
// The image and audio sets are the engine compressors' own sets.
const QSet<QString>& supportedImageExtensions();
const QSet<QString>& supportedPDFExtensions();
const QSet<QString>& supportedAudioExtensions();

// The kind of the file at `url` by its lower-cased last extension; none when no set holds it.
// The file is never opened.
std::optional<MediaKind> detectMediaKind(const QUrl& url);

// The quick actions offered for a finished item of this kind (the format bar), in order.
const QList<QuickReprocessAction>& defaultFormatBarActions(MediaKind kind);

} // namespace TamsioMac

template <>
struct VideoCore::RawValues<TamsioMac::MediaKind> {
    static constexpr std::array<std::string_view, 4> names{"video", "image", "pdf", "audio"};
};
