/*
 * Provides an inert implementation of each service interface that MacAppServices names, and
 * `inactive()` bundles them. The eight shared services are function-local statics, while the
 * clipboard and folder watch are made fresh by the factories each time they are called. Queries
 * answer empty, false or none, and commands are ignored.
 */
#include "TamsioMac/App/MacAppServices.h"

#include <QMetaObject>

namespace TamsioMac {
namespace {

class InactiveClipboard final : public ClipboardHandling {
public:
    // The filter is kept so that a value set here reads back, even though nothing is monitored.
    ClipboardWatchFilter filter() const override { return filter_; }
    void setFilter(const ClipboardWatchFilter& filter) override { filter_ = filter; }
    void copyCompressedFile(const QUrl&, MediaKind) override {}
    void startMonitoring(DetectedMedia) override {}
    void stopMonitoring() override {}

private:
    ClipboardWatchFilter filter_;
};

class InactiveFolderWatch final : public FolderWatching {
public:
    std::optional<QUrl> folderURL(WatchSlot) const override { return std::nullopt; }
    QUrl detectMacOSScreenshotsFolder() const override { return {}; }
    void saveFolder(WatchSlot, const QUrl&) override {}
    // Refusing every start leaves each slot idle, as the interface describes for a folder that
    // cannot be watched; lookAgainWhenChanged keeps its empty default.
    bool startWatching(WatchSlot, bool, NewMedia) override { return false; }
    void stopWatching(WatchSlot) override {}
};

class InactiveDropShelf final : public DropShelfControl {
public:
    void configure(DropHandler) override {}
    bool isVisible() const override { return false; }
    void show(const QString&) override {}
    void hide() override {}
};

class InactiveAnalytics final : public AnalyticsTracking {
public:
    void track(const QString&, const QVariantMap&) override {}
};

class InactiveThumbnails final : public ThumbnailProviding {
public:
    // No picture, delivered the way a real one would be: later, on the GUI thread.
    void thumbnail(const QUrl&, MediaKind, int, const QObject* context, Completion completion) override {
        // The queued call posts the completion to the context object's thread, so it never runs
        // inside this call. The const_cast is there only because invokeMethod takes a non-const
        // receiver.
        QMetaObject::invokeMethod(
            const_cast<QObject*>(context), [completion = std::move(completion)] { completion(QImage()); },
            Qt::QueuedConnection);
    }
};

class InactiveResultCard final : public ResultCardPresenting {
public:
    void show(const ResultCardContent&) override {}
    void dismiss() override {}
};

class InactiveOpenPanel final : public OpenPanelPresenting {
public:
    QList<QUrl> chooseFiles(const QStringList&) override { return {}; }
    QList<QUrl> chooseFolder() override { return {}; }
};

class InactiveFileViewer final : public FileRevealing {
public:
    void reveal(const QUrl&) override {}
};

class InactiveWindows final : public WindowPinning {
public:
    void applyPinnedOnTop(bool) override {}
};

class InactiveColorScheme final : public DesktopColorScheme {
public:
    std::optional<ThemeAppearance> preferredAppearance() const override { return std::nullopt; }
    void watch(std::function<void()>) override {}
};

} // namespace

MacAppServices MacAppServices::inactive() {
    // Function-local statics are built on the first call and shared by every returned set, so the
    // raw pointers below stay valid past any state that holds them.
    static InactiveDropShelf dropShelf;
    static InactiveAnalytics analytics;
    static InactiveThumbnails thumbnails;
    static InactiveResultCard resultCard;
    static InactiveWindows windows;
    static InactiveOpenPanel openPanel;
    static InactiveFileViewer fileViewer;
    static InactiveColorScheme colorScheme;
    MacAppServices services;
    // Each factory call makes a new instance, owned by whoever calls it.
    services.makeClipboard = [] { return std::make_unique<InactiveClipboard>(); };
    services.makeWatchFolder = [] { return std::make_unique<InactiveFolderWatch>(); };
    services.dropShelf = &dropShelf;
    services.analytics = &analytics;
    services.thumbnails = &thumbnails;
    services.resultCard = &resultCard;
    services.windows = &windows;
    services.openPanel = &openPanel;
    services.fileViewer = &fileViewer;
    services.colorScheme = &colorScheme;
    return services;
}

} // namespace TamsioMac
