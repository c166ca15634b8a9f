#include "TamsioMac/App/PathContainment.h"

#include "VideoCore/Platform/TemporaryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace TamsioMac {

namespace {

// The canonical form of the longest existing ancestor, with the missing rest appended as written.
QStringList canonicalComponents(const QString& path) {
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    QString canonical = QFileInfo(existing).canonicalFilePath();
    while (canonical.isEmpty() && existing != QLatin1String("/") && !existing.isEmpty()) {
        const QFileInfo info(existing);
        missing.prepend(info.fileName());
        existing = info.path();
        canonical = QFileInfo(existing).canonicalFilePath();
    }
    if (canonical.isEmpty()) canonical = existing;
    QStringList components = canonical.split(u'/', Qt::SkipEmptyParts);
    components.append(missing);
    return components;
}

} // namespace

bool pathLiesInFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QStringList inner = canonicalComponents(path);
    const QStringList outer = canonicalComponents(folder);
    if (inner.size() < outer.size()) return false;
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (inner[i] != outer[i]) return false;
    }
    return true;
}

QString appTemporaryDirectory() { return QString::fromStdString(VideoCore::temporaryDirectory().string()); }

} // namespace TamsioMac
