#include "NewFileClaim.h"

#include <QFile>
#include <QFileInfo>

namespace {

// More files of one name in one folder than any use makes.
constexpr int MAX_SAME_NAME_FILES = 1000;

} // namespace

Result<QString> claimNewFile(const QDir &folder, const QString &baseName)
{
    for (int n = 1; n <= MAX_SAME_NAME_FILES; ++n) {
        const QString path = folder.filePath(n == 1 ? baseName + QStringLiteral(".cfg")
                                                    : QStringLiteral("%1-%2.cfg").arg(baseName).arg(n));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // A dangling symlink "exists" for creation, not for QFileInfo.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return Failure::refused(UiText::plain(QStringLiteral("%1: %2").arg(path, file.errorString())));
    }
    return Failure::refused(
        UiText::plain(QStringLiteral("every name for %1 in %2 is taken").arg(baseName, folder.path())));
}
