#include "TamsioMac/Views/FileDialogOpenPanel.h"

#include "TamsioMac/Models/AppStrings.h"

#include <QFileDialog>

namespace TamsioMac {

QList<QUrl> FileDialogOpenPanel::chooseFiles(const QStringList& extensions) {
    QStringList patterns;
    patterns.reserve(extensions.size() * 2);
    // Both cases: a camera's "IMG_0001.JPG" must be offered as well.
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    const QString filter = localized(u"open_panel.media_files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')');
    return QFileDialog::getOpenFileUrls(parent_, localized(u"open_panel.choose_files"), QUrl(), filter, nullptr,
                                        QFileDialog::Options(), {QStringLiteral("file")});
}

QList<QUrl> FileDialogOpenPanel::chooseFolder() {
    const QUrl folder = QFileDialog::getExistingDirectoryUrl(parent_, localized(u"open_panel.choose_folder"), QUrl(),
                                                             QFileDialog::ShowDirsOnly, {QStringLiteral("file")});
    return folder.isEmpty() ? QList<QUrl>() : QList<QUrl>{folder};
}

} // namespace TamsioMac
