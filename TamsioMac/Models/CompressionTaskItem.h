/*
 * Holds one queued or finished job as a plain value: the source and its kind, a Status that moves
 * from queued through running to a final case, and optional results filled in once output exists.
 * Status can only be built through its named factories, so progress is set only for running and a
 * message only for failed or skipped. Whole items compare field by field, id included.
 */
#pragma once

#include "TamsioMac/Models/DropPresetZone.h"
#include "TamsioMac/Models/MediaKind.h"
#include "TamsioMac/Models/QuickReprocessAction.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace TamsioMac {

// One entry of the processing queue and the gallery.
struct CompressionTaskItem {
    // Where an item stands; equal when the case and its payload are equal.
    class Status {
    public:
        enum class Case { queued, running, completed, failed, skippedAlreadySmall };

        static Status queued() { return {Case::queued, 0, {}}; }
        static Status running(double progress) { return {Case::running, progress, {}}; }
        static Status completed() { return {Case::completed, 0, {}}; }
        // `message` is an engine message or a localisation key.
        static Status failed(QString message) { return {Case::failed, 0, std::move(message)}; }
        static Status skippedAlreadySmall(QString message) { return {Case::skippedAlreadySmall, 0, std::move(message)}; }

        Status() = default;
        Case statusCase() const noexcept { return case_; }
        // 0 to 1 while running.
        double progress() const noexcept { return progress_; }
        // The failed or skipped text.
        const QString& message() const noexcept { return message_; }

        // Progress is compared too, so running at 0.4 and running at 0.5 are unequal. The message
        // is compared even for the cases built without one, where it is empty.
        bool operator==(const Status& other) const {
            return case_ == other.case_ && progress_ == other.progress_ && message_ == other.message_;
        }

    private:
        Status(Case statusCase, double progress, QString message)
            : case_(statusCase), progress_(progress), message_(std::move(message)) {}
        Case case_ = Case::queued;
        double progress_ = 0;
        QString message_;
    };

    // Each default-constructed item gets a new random id. A copy keeps the same id, so an item and
    // its copy compare equal.
    QUuid id = QUuid::createUuid();
    QUrl sourceURL;
    MediaKind mediaKind = MediaKind::video;
    QString fileName;
    std::int64_t originalSizeBytes = 0;
    Status status;
    std::optional<QUrl> outputURL;
    std::optional<std::int64_t> compressedSizeBytes;
    std::optional<double> elapsedSeconds;
    std::optional<QString> detailBadge;
    std::optional<DropPresetZone> overrideDropPreset;
    std::optional<QuickReprocessAction> overrideQuickAction;
    std::optional<QuickReprocessAction> appliedQuickAction;
    bool hadGPS = false;
    bool strippedGPS = false;
    bool copiedToClipboard = false;
    bool originalMovedToTrash = false;
    bool isFromWatchFolder = false;
    bool isFromClipboard = false;
    bool isFromDropZone = false;

    bool operator==(const CompressionTaskItem&) const = default;
};

} // namespace TamsioMac
