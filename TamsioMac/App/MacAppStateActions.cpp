// What can be done with a finished item: run it again with a quick action, copy it again, move
// its source to the Trash, show its output in the file manager.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/PathContainment.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"
#include "VideoCore/Platform/System/FileMove.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <sys/stat.h>

namespace TamsioMac {

namespace {

// Makes `folder` and whatever is missing above it, private to the user as the XDG base directory
// rules ask of new folders in the data home.
void makePrivateFolders(const QString& folder) {
    if (folder.isEmpty() || QFileInfo(folder).isDir()) return;
    makePrivateFolders(QFileInfo(folder).path());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

// The home trash is made before the first move into it, as the freedesktop trash rules ask of a
// program that trashes: without its data home, Qt 6.4 writes "files" and "info" into the working
// folder instead and still reports success.
void prepareHomeTrash() {
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    makePrivateFolders(trash + QStringLiteral("/files"));
    makePrivateFolders(trash + QStringLiteral("/info"));
}

// Whether `trashed` is where a trash keeps a file: "<trash>/files/<name>" beside its
// "<trash>/info/<name>.trashinfo".
bool liesInATrash(const QString& trashed) {
    const QFileInfo file(trashed);
    if (!file.isAbsolute() || !file.exists() || file.dir().dirName() != QLatin1String("files")) return false;
    QDir trash = file.dir();
    return trash.cdUp() &&
           QFileInfo::exists(trash.filePath(QStringLiteral("info/") + file.fileName() + QStringLiteral(".trashinfo")));
}

// Moves `path` to the trash, true only once it is there. A file that went anywhere else is put
// back where it was; `error` then says where the file is.
bool moveToTrash(const QString& path, QString& error) {
    prepareHomeTrash();
    QFile file(path);
    if (!file.moveToTrash()) {
        error = file.errorString();
        return false;
    }
    // Qt names the place relative to the working folder when it went astray.
    const QFileInfo trashed(file.fileName());
    if (liesInATrash(trashed.filePath()) && !QFileInfo::exists(path)) return true;
    QString location = trashed.absoluteFilePath();
    if (VideoCore::moveFileWithoutReplacing(filePath(QUrl::fromLocalFile(location)), filePath(QUrl::fromLocalFile(path))) ==
        VideoCore::MoveOutcome::moved) {
        QFile::remove(trashed.absoluteDir().filePath(QStringLiteral("../info/") + trashed.fileName() +
                                                     QStringLiteral(".trashinfo")));
        location = path;
    }
    error = localizedFormat(u"notice.trash_failed", location);
    return false;
}

} // namespace

void MacAppState::reprocessItem(const CompressionTaskItem& item, const QuickReprocessAction& action, bool fromHUD) {
    if (!queue_.find(item.id)) return;
    services_.analytics->track(QStringLiteral("format_bar_clicked"),
                               {{QStringLiteral("kind"), rawValueText(item.mediaKind)},
                                {QStringLiteral("action"), action.label()},
                                {QStringLiteral("source"), fromHUD ? QStringLiteral("floating_hud") : QStringLiteral("main_card")}});
    queue_.requeueWithAction(item.id, action);
}

void MacAppState::copyItemToClipboard(const CompressionTaskItem& item) {
    if (!item.outputURL) return;
    services_.analytics->track(QStringLiteral("result_action_used"),
                               {{QStringLiteral("action"), QStringLiteral("copy")},
                                {QStringLiteral("kind"), rawValueText(item.mediaKind)}});
    clipboard_->copyCompressedFile(*item.outputURL, item.mediaKind);
    if (const auto* listed = queue_.find(item.id); listed && !listed->copiedToClipboard)
        queue_.update(item.id, [](CompressionTaskItem& copied) { copied.copiedToClipboard = true; });
    const QPointer<MacAppState> state(this);
    ResultCardContent card;
    card.title = item.fileName;
    card.beforeBytes = item.originalSizeBytes;
    card.afterBytes = item.compressedSizeBytes.value_or(item.originalSizeBytes);
    card.detailText = item.detailBadge;
    card.copiedToClipboard = true;
    card.outputURL = item.outputURL;
    card.thumbnail = queue_.thumbnails().value(item.id);
    card.formatActions = defaultFormatBarActions(item.mediaKind);
    card.activeAction = item.overrideQuickAction;
    card.onQuickAction = [state, item](const QuickReprocessAction& action) {
        if (state) state->reprocessItem(item, action, true);
    };
    services_.resultCard->show(card);
}

void MacAppState::moveOriginalToTrash(const CompressionTaskItem& item) {
    if (item.status.statusCase() != CompressionTaskItem::Status::Case::completed || !item.outputURL) return;
    // The source is the only copy left unless the result lies safely outside the temporary
    // folder, which nothing cleans but which is no place to keep a file.
    const QString output = item.outputURL->toLocalFile();
    if (!QFileInfo::exists(output) || isInsideFolder(filePath(*item.outputURL), VideoCore::temporaryDirectory())) {
        setBannerNotice(localizedFormat(u"notice.trash_needs_output", item.fileName));
        return;
    }
    QString error;
    if (!moveToTrash(item.sourceURL.toLocalFile(), error)) {
        setBannerNotice(error);
        return;
    }
    queue_.update(item.id, [](CompressionTaskItem& trashed) { trashed.originalMovedToTrash = true; });
    setBannerNotice(localizedFormat(u"notice.moved_to_trash", item.fileName));
    services_.analytics->track(QStringLiteral("result_action_used"),
                               {{QStringLiteral("action"), QStringLiteral("trash_original")},
                                {QStringLiteral("kind"), rawValueText(item.mediaKind)}});
}

void MacAppState::revealInFinder(const QUrl& url) {
    services_.analytics->track(QStringLiteral("result_action_used"), {{QStringLiteral("action"), QStringLiteral("reveal")}});
    services_.fileViewer->reveal(url);
}

} // namespace TamsioMac
