#include "TamsioMac/App/PrivateTemporaryFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace TamsioMac {

std::optional<QString> privateTemporaryFolder(const QString& base) {
    const QByteArray path = QFile::encodeName(base + QStringLiteral("/tamsio-") + QString::number(::getuid()));
    constexpr mode_t ownerOnly = S_IRWXU;
    if (::mkdir(path.constData(), ownerOnly) != 0 && errno != EEXIST) return std::nullopt;
    // Another user cannot rename or replace the folder in a sticky temporary folder once it is
    // known to be ours, so checking it once is enough.
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) return std::nullopt;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) return std::nullopt;
    if ((status.st_mode & ALLPERMS) != ownerOnly && ::chmod(path.constData(), ownerOnly) != 0) return std::nullopt;
    return QFile::decodeName(path);
}

} // namespace TamsioMac
