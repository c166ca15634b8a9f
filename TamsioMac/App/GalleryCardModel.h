#pragma once

#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/QuickReprocessAction.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace TamsioMac {

// What a gallery card shows for one item, decided without a screen: the card draws these values
// and nothing else, so every rule of the card is tested here.
struct GalleryCardModel {
    enum class MessageTone { failure, skip };
    struct Message {
        QString text;
        MessageTone tone;
    };
    struct Ring {
        double arcFraction; // share of the circle the arc covers
        QString text;       // whole percent
    };
    struct SizeLine {
        QString before;
        QString after;
        bool strikesBefore; // the output is smaller
    };
    // Action buttons of a finished item with an output, in the row's order.
    enum class Button { copy, preview, reveal, trash };

    QString fileName;
    QString formatChip;                // "MOV · 12.4 MB"
    std::optional<QString> savedBadge; // completed items only
    std::optional<Ring> ring;          // running items only
    bool showsPlayButton = false;
    std::optional<Message> message;    // failed and skipped items
    std::optional<SizeLine> sizeLine;  // completed items with an output size
    QList<QuickReprocessAction> chips; // shown with the size line
    std::optional<qsizetype> highlightedChip;
    QList<Button> buttons;
    bool copied = false;               // the copy button shows its check mark
    QUrl dragURL;                      // what dragging the card out offers

    // `temporaryDirectory` is the folder whose files the app made itself (clipboard images,
    // samples): their sources are never offered for the Trash.
    static GalleryCardModel of(const CompressionTaskItem& item, const QString& temporaryDirectory);

    // The saved share in whole percent, halves away from zero; 0 when nothing was saved or the
    // sizes are unknown.
    static int savedPercent(std::int64_t originalBytes, std::optional<std::int64_t> compressedBytes);
    static QString savedBadgeText(std::int64_t originalBytes, std::optional<std::int64_t> compressedBytes);

    static QString symbolOf(MediaKind kind);
    static QString symbolOf(Button button, bool copied);
    static QString helpOf(Button button);
};

} // namespace TamsioMac
