#pragma once

#include "TamsioMac/App/ClipboardHandling.h"
#include "TamsioMac/App/RepeatingTimer.h"
#include "TamsioMac/Models/MediaKind.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QClipboard;
class QMimeData;

namespace TamsioMac {

// Puts finished outputs on the clipboard (the file, and an image's picture as well), and, while
// watching, looks at the clipboard every 0.8 s for one new media item: a single copied media file,
// or a large picture copied as PNG or TIFF data, which it first saves in the app's private
// temporary folder. Changes are counted as the clipboard announces them; the service's own writes
// are told apart by their count, so a result it copied is never taken back in. GUI thread only.
class ClipboardService final : public QObject, public ClipboardHandling {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{800};
    // A copied file is taken from these sizes up (videos, then every other kind).
    static constexpr qint64 minVideoFileBytes = 2'000'000;
    static constexpr qint64 minOtherFileBytes = 350'000;
    // Picture data is taken from these sizes up.
    static constexpr qsizetype minPNGDataBytes = 350'000;
    static constexpr qsizetype minTIFFDataBytes = 550'000;

    // `temporaryFolder` is the app's private temporary folder, where copied pictures are saved.
    ClipboardService(QClipboard* clipboard, QString temporaryFolder,
                     std::unique_ptr<RepeatingTimer> timer = std::make_unique<QtRepeatingTimer>(),
                     QObject* parent = nullptr);
    ~ClipboardService() override;

    ClipboardWatchFilter filter() const override { return filter_; }
    void setFilter(const ClipboardWatchFilter& filter) override { filter_ = filter; }

    void copyCompressedFile(const QUrl& url, MediaKind kind) override;
    void startMonitoring(DetectedMedia onDetectedMedia) override;
    void stopMonitoring() override;
    bool isMonitoring() const { return timer_->isActive(); }

    // Why watching cannot see the clipboard on this desktop (a key of the string table), or
    // nothing where it can. A Wayland compositor tells only the focused window of clipboard
    // changes, and an app running through XWayland learns of them only when one of its windows
    // gets the focus, so a watch in the background would miss them.
    static std::optional<QString> watchingUnavailableReason();

    // How many changes the clipboard has announced since the service was made.
    qint64 changeCount() const noexcept { return changeCount_; }

private:
    void pollClipboard(const DetectedMedia& onDetectedMedia);
    bool takesFile(const QUrl& url, MediaKind kind) const;
    // The picture data route: PNG first, then TIFF.
    void takeImageData(const QMimeData& data, const DetectedMedia& onDetectedMedia);
    std::optional<QUrl> saveTemporaryImage(const QString& prefix, const QString& extension, const QByteArray& bytes);
    void write(QMimeData* data);

    QClipboard* clipboard_;
    QString temporaryFolder_;
    std::unique_ptr<RepeatingTimer> timer_;
    ClipboardWatchFilter filter_;
    qint64 changeCount_ = 0;
    qint64 lastKnownChangeCount_ = 0;
    qint64 selfWrittenChangeCount_ = -1;
    // Each image copy's number; only the latest one writes.
    quint64 imageCopies_ = 0;
    QThreadPool workers_;
};

} // namespace TamsioMac
