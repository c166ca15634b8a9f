// Recording a finished job: the item's result, the lifetime statistics, the usage event, the
// clipboard copy and the result card.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/Models/RawValueText.h"
#include "TamsioMac/Models/UsageBuckets.h"

#include <QPointer>

namespace TamsioMac {

namespace {

// The first matching source wins, so an item with a quick-action override that also came from the
// clipboard reports "format_bar".
QString entryOf(const CompressionTaskItem& item) {
    if (item.overrideQuickAction) return QStringLiteral("format_bar");
    if (item.isFromDropZone) return QStringLiteral("drop_shelf");
    if (item.isFromClipboard) return QStringLiteral("clipboard");
    if (item.isFromWatchFolder) return QStringLiteral("watch_folder");
    return QStringLiteral("main_workspace");
}

} // namespace

void MacAppState::updateCompletedItem(const QUuid& id, const QUrl& outputURL, std::int64_t compressedBytes, double elapsed,
                                      const QString& badge, const std::optional<QuickReprocessAction>& appliedAction,
                                      bool hadGPS, bool strippedGPS) {
    // Counted, reported and copied before the views hear of the item, whose copied mark they show.
    CompressionTaskItem recorded;
    // Everything is recorded inside the update callback, so an id no longer in the queue is
    // neither counted, reported nor copied.
    const bool listed = queue_.update(id, [&](CompressionTaskItem& item) {
        item.status = CompressionTaskItem::Status::completed();
        item.outputURL = outputURL;
        item.compressedSizeBytes = compressedBytes;
        item.elapsedSeconds = elapsed;
        item.detailBadge = badge;
        item.appliedQuickAction = appliedAction;
        item.hadGPS = hadGPS;
        item.strippedGPS = strippedGPS;

        // The stats are copied, changed and set as a whole, then saved. The saving passed is
        // original minus compressed, which goes negative when the output is larger: 10 MB to 12 MB
        // records −2 MB.
        CumulativeStats stats = stats_;
        stats.recordCompletion(item.mediaKind, item.originalSizeBytes - compressedBytes);
        setStats(stats);
        saveStats();

        services_.analytics->track(QStringLiteral("compress_completed"),
                                   {{QStringLiteral("kind"), rawValueText(item.mediaKind)},
                                    {QStringLiteral("mode"), rawValueText(universalMode())},
                                    {QStringLiteral("entry"), entryOf(item)},
                                    {QStringLiteral("orig_size_bucket"), sizeBucketMB(item.originalSizeBytes)},
                                    {QStringLiteral("saved_pct_bucket"), savedPercentBucket(item.originalSizeBytes, compressedBytes)}});

        // Items from the clipboard or the drop shelf are copied even with auto-copy off. The
        // copied mark is set on the item so the views and the card can show it.
        if (autoCopyToClipboard() || item.isFromClipboard || item.isFromDropZone) {
            clipboard_->copyCompressedFile(outputURL, item.mediaKind);
            item.copiedToClipboard = true;
        }
        // A snapshot taken after every change, for use outside the callback.
        recorded = item;
    });
    if (!listed) return;

    // Without the floating HUD there is no card. The completion above is recorded either way.
    if (!showFloatingHUD()) return;
    const QPointer<MacAppState> state(this);
    ResultCardContent card;
    card.title = recorded.fileName;
    card.beforeBytes = recorded.originalSizeBytes;
    card.afterBytes = compressedBytes;
    card.detailText = badge;
    card.copiedToClipboard = recorded.copiedToClipboard;
    card.outputURL = outputURL;
    // An item with no thumbnail gets a default-constructed one from value().
    card.thumbnail = queue_.thumbnails().value(id);
    if (showFormatBarInHUD()) card.formatActions = defaultFormatBarActions(recorded.mediaKind);
    card.activeAction = recorded.appliedQuickAction;
    // The card's actions capture the snapshot and a QPointer, so a tap after the state is gone
    // does nothing. A reprocess also starts from the item as it was completed, not as it is now.
    card.onQuickAction = [state, recorded](const QuickReprocessAction& action) {
        if (state) state->reprocessItem(recorded, action, true);
    };
    card.onCopyAgain = [state, recorded] {
        if (state) state->copyItemToClipboard(recorded);
    };
    services_.resultCard->show(card);
}

} // namespace TamsioMac
