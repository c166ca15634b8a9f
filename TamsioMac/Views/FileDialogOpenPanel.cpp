#include "TamsioMac/Views/FileDialogOpenPanel.h"

#include "TamsioMac/Models/AppStrings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace TamsioMac {

namespace {

// The working folder of an app started from a launcher is arbitrary; people look from home.
QUrl homeFolder() { return QUrl::fromLocalFile(QDir::homePath()); }

} // namespace

QWidget* FileDialogOpenPanel::dialogParent() const {
    // Floating panels and the popover close or hide, so they cannot hold a dialog.
    QWidget* active = QApplication::activeWindow();
    const bool standard = active && (active->windowType() == Qt::Window || active->windowType() == Qt::Dialog);
    return standard ? active : parent_.data();
}

QList<QUrl> FileDialogOpenPanel::chooseFiles(const QStringList& extensions) {
    QStringList patterns;
    patterns.reserve(extensions.size() * 2);
    // Both cases: a camera's "IMG_0001.JPG" must be offered as well.
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    const QString filter = localized(u"open_panel.media_files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')');
    return QFileDialog::getOpenFileUrls(dialogParent(), localized(u"open_panel.choose_files"), homeFolder(), filter, nullptr,
                                        QFileDialog::Options(), {QStringLiteral("file")});
}

QList<QUrl> FileDialogOpenPanel::chooseFolder() {
    const QUrl folder = QFileDialog::getExistingDirectoryUrl(dialogParent(), localized(u"open_panel.choose_folder"), homeFolder(),
                                                             QFileDialog::ShowDirsOnly, {QStringLiteral("file")});
    return folder.isEmpty() ? QList<QUrl>() : QList<QUrl>{folder};
}

// Qt's own dialog: the desktop's may not show our prompt on its button. Making new folders stays
// allowed, since a person often wants a fresh one to watch.
std::optional<QUrl> FileDialogOpenPanel::chooseWatchFolder(const QString& prompt, const QString& message,
                                                           const std::optional<QUrl>& startFolder) {
    QFileDialog dialog(dialogParent(), message);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setDirectoryUrl(startFolder.value_or(homeFolder()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty()) return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

} // namespace TamsioMac
