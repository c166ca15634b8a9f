#pragma once

#include "TamsioMac/App/MacAppServices.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSettings>

#include <memory>
#include <vector>

namespace TamsioTest {

// Records every usage event in order.
class RecordingAnalytics final : public AnalyticsTracking {
public:
    void track(const QString& event, const QVariantMap& properties) override { events.append({event, properties}); }
    // How many times `event` was sent.
    int count(const QString& event) const;

    QList<QPair<QString, QVariantMap>> events;
};

// Records the window levels asked for.
class RecordingWindowPinning final : public TamsioMac::WindowPinning {
public:
    void applyPinnedOnTop(bool pinned) override { requests.append(pinned); }
    QList<bool> requests;
};

// A desktop whose light or dark preference the test switches.
class FakeColorScheme final : public TamsioMac::DesktopColorScheme {
public:
    std::optional<TamsioMac::ThemeAppearance> preferredAppearance() const override { return preferred_; }
    void watch(std::function<void()> onChange) override { onChange_ = std::move(onChange); }
    // Reported to the watcher as the desktop's switch would be.
    void prefer(std::optional<TamsioMac::ThemeAppearance> appearance) {
        preferred_ = appearance;
        if (onChange_) onChange_();
    }

private:
    std::optional<TamsioMac::ThemeAppearance> preferred_;
    std::function<void()> onChange_;
};

// Records what the open panels were asked; each answers what the test put in.
class RecordingOpenPanel final : public TamsioMac::OpenPanelPresenting {
public:
    struct WatchFolderRequest {
        QString prompt, message;
        std::optional<QUrl> startFolder;
    };

    QList<QUrl> chooseFiles(const QStringList& extensions) override;
    QList<QUrl> chooseFolder() override;
    std::optional<QUrl> chooseWatchFolder(const QString& prompt, const QString& message,
                                          const std::optional<QUrl>& startFolder) override;

    // The choice of the file and folder panels, and of the watch-folder panel.
    QList<QUrl> answer;
    std::optional<QUrl> watchFolderAnswer;

    int fileRequests = 0;
    int folderRequests = 0;
    QStringList offered; // the extensions the last file panel offered
    QList<WatchFolderRequest> watchFolderRequests;
};

// Records every file shown in the file manager.
class RecordingFileViewer final : public TamsioMac::FileRevealing {
public:
    void reveal(const QUrl& fileURL) override { revealed.append(fileURL); }
    QList<QUrl> revealed;
};

// What the clipboard was asked; the test keeps it, since the state owns the clipboard itself.
struct ClipboardRecord {
    QList<QPair<QUrl, TamsioMac::MediaKind>> copies;
    int starts = 0;
    int stops = 0;
    // The watch's callback while it watches, to hand it media as the desktop would.
    TamsioMac::ClipboardHandling::DetectedMedia onDetectedMedia;
};

// A clipboard that copies nothing and watches nothing, recording into a ClipboardRecord.
class RecordingClipboard final : public TamsioMac::ClipboardHandling {
public:
    explicit RecordingClipboard(ClipboardRecord& record) : record_(record) {}
    TamsioMac::ClipboardWatchFilter filter() const override { return {}; }
    void setFilter(const TamsioMac::ClipboardWatchFilter&) override {}
    void copyCompressedFile(const QUrl& url, TamsioMac::MediaKind kind) override { record_.copies.append({url, kind}); }
    void startMonitoring(DetectedMedia onDetectedMedia) override;
    void stopMonitoring() override { ++record_.stops; }

private:
    ClipboardRecord& record_;
};

// The do-nothing services with a recording analytics client and window pinning, and a desktop
// without a colour-scheme preference until the test gives it one.
struct FakeServices {
    RecordingAnalytics analytics;
    RecordingWindowPinning windows;
    FakeColorScheme colorScheme;

    TamsioMac::MacAppServices services();
};

// Empties the app's preferences (in the test program's scratch folder) and returns them.
std::unique_ptr<QSettings> clearedPreferences();

} // namespace TamsioTest

#include "TamsioMac/App/DelayScheduler.h"

namespace TamsioTest {

// Time that moves only when a test says so.
class ManualScheduler final : public TamsioMac::DelayScheduler {
public:
    void schedule(std::chrono::milliseconds delay, const QObject* context, std::function<void()> work) override;
    // Moves the clock on, running in order everything that falls due.
    void advance(std::chrono::milliseconds by);
    std::size_t pending() const { return jobs_.size(); }

private:
    struct Job {
        std::chrono::milliseconds due;
        QPointer<const QObject> context;
        std::function<void()> work;
    };
    std::chrono::milliseconds now_{0};
    std::vector<Job> jobs_;
};

} // namespace TamsioTest
