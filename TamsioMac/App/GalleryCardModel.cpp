/*
 * Turns one queue item into the plain values its gallery card draws. `of` reads the item's status
 * case and fills only the fields that case shows, using the helpers here for the file extension,
 * the progress ring, the highlighted format chip and the button row. The static symbol and help
 * lookups map media kinds and buttons to icon names and localized tooltip keys, and savedBadgeText
 * builds on savedPercent.
 */
#include "TamsioMac/App/GalleryCardModel.h"

#include "TamsioMac/App/PathContainment.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/ByteCountFormat.h"
#include "TamsioMac/Models/MediaKind.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace TamsioMac {

namespace {

// The smallest arc drawn, so a run that has just started still shows where it begins.
constexpr double minimumArcFraction = 0.05;

using Case = CompressionTaskItem::Status::Case;

// A name with no dot gives an empty extension; a leading dot counts, so ".env" gives "env", and
// "clip.final.mov" gives "mov".
QString extensionOf(const QUrl& url) {
    // The part after the last dot of the last path component, as the kind detection reads it.
    const QString name = QFileInfo(url.path()).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

GalleryCardModel::Ring ringOf(double progress) {
    const double clamped = std::clamp(progress, 0.0, 1.0);
    const int percent = static_cast<int>(std::trunc(clamped * 100));
    return {std::max(clamped, minimumArcFraction), QString::number(percent) + u'%'};
}

// The applied action wins over the override; either one that is not among the chips highlights
// nothing.
std::optional<qsizetype> highlightedIndex(const QList<QuickReprocessAction>& chips, const CompressionTaskItem& item) {
    const std::optional<QuickReprocessAction>& chosen =
        item.appliedQuickAction ? item.appliedQuickAction : item.overrideQuickAction;
    if (!chosen) return std::nullopt;
    const qsizetype index = chips.indexOf(*chosen);
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

// Copy always leads and reveal always follows; preview joins only for videos. Both paths are
// compared as encoded file-name bytes.
QList<GalleryCardModel::Button> buttonsOf(const CompressionTaskItem& item, const QString& temporaryDirectory) {
    using Button = GalleryCardModel::Button;
    QList<Button> buttons{Button::copy};
    if (item.mediaKind == MediaKind::video) buttons.append(Button::preview);
    buttons.append(Button::reveal);
    const bool madeByApp = isInsideFolder(QFile::encodeName(item.sourceURL.toLocalFile()).toStdString(),
                                          QFile::encodeName(temporaryDirectory).toStdString());
    // Trash is offered only while the original is still in place and was not made by the app in
    // the temporary folder.
    if (!item.originalMovedToTrash && !madeByApp) buttons.append(Button::trash);
    return buttons;
}

} // namespace

int GalleryCardModel::savedPercent(std::int64_t originalBytes, std::optional<std::int64_t> compressedBytes) {
    // A missing compressed size or an original under one byte yields 0, which also keeps the
    // division below from dividing by zero.
    if (!compressedBytes || originalBytes < 1) return 0;
    const double saved =
        static_cast<double>(originalBytes - *compressedBytes) / static_cast<double>(originalBytes) * 100;
    // A larger output gives a negative share, which is clamped to 0. For example, 1000 bytes
    // shrunk to 395 saves 60.5%, which rounds to 61.
    return static_cast<int>(std::round(std::max(saved, 0.0)));
}

QString GalleryCardModel::savedBadgeText(std::int64_t originalBytes, std::optional<std::int64_t> compressedBytes) {
    const int percent = savedPercent(originalBytes, compressedBytes);
    // Under one percent saved, a grown file included, the badge shows the MP4 label instead of a
    // percentage; 61 otherwise reads "-61%".
    if (percent < 1) return localized(u"MP4");
    return u'-' + QString::number(percent) + u'%';
}

GalleryCardModel GalleryCardModel::of(const CompressionTaskItem& item, const QString& temporaryDirectory) {
    GalleryCardModel model;
    model.fileName = item.fileName;
    model.formatChip = extensionOf(item.sourceURL).toUpper() + QStringLiteral(" · ") +
                       formatFileByteCount(item.originalSizeBytes);
    // Dragging offers the output once there is one, and the source before that.
    model.dragURL = item.outputURL.value_or(item.sourceURL);
    model.copied = item.copiedToClipboard;

    switch (item.status.statusCase()) {
    case Case::queued: break;
    case Case::running: model.ring = ringOf(item.status.progress()); break;
    case Case::failed: model.message = Message{item.status.message(), MessageTone::failure}; break;
    case Case::skippedAlreadySmall: model.message = Message{item.status.message(), MessageTone::skip}; break;
    case Case::completed:
        model.savedBadge = savedBadgeText(item.originalSizeBytes, item.compressedSizeBytes);
        model.showsPlayButton = item.mediaKind == MediaKind::video;
        // Without a compressed size there is no size line and no chips, though the saved badge
        // still shows. strikesBefore holds only when the output is strictly smaller.
        if (item.compressedSizeBytes) {
            const std::int64_t after = *item.compressedSizeBytes;
            model.sizeLine = SizeLine{formatFileByteCount(item.originalSizeBytes), formatFileByteCount(after),
                                      item.originalSizeBytes - after > 0};
            model.chips = defaultFormatBarActions(item.mediaKind);
            model.highlightedChip = highlightedIndex(model.chips, item);
        }
        if (item.outputURL) model.buttons = buttonsOf(item, temporaryDirectory);
        break;
    }
    return model;
}

QString GalleryCardModel::symbolOf(MediaKind kind) {
    switch (kind) {
    case MediaKind::video: return QStringLiteral("film.fill");
    case MediaKind::image: return QStringLiteral("photo.fill");
    case MediaKind::pdf: return QStringLiteral("doc.richtext.fill");
    case MediaKind::audio: return QStringLiteral("waveform.circle.fill");
    }
    // Reached only for a value outside the enum's named cases.
    return {};
}

QString GalleryCardModel::symbolOf(Button button, bool copied) {
    switch (button) {
    case Button::copy: return copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard");
    case Button::preview: return QStringLiteral("eye.fill");
    case Button::reveal: return QStringLiteral("folder.fill");
    case Button::trash: return QStringLiteral("trash.fill");
    }
    return {};
}

QString GalleryCardModel::helpOf(Button button) {
    switch (button) {
    case Button::copy: return localized(u"action.copy_cmd_v");
    case Button::preview: return localized(u"action.preview_5s");
    case Button::reveal: return localized(u"action.reveal");
    case Button::trash: return localized(u"action.trash_original");
    }
    return {};
}

} // namespace TamsioMac
