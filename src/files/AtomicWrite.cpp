#include "AtomicWrite.h"

#include <QFileInfo>
#include <QSaveFile>

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, bool textMode)
{
    // The rename would put a regular file in place of a device, a FIFO or
    // a socket (or of the one a symlink leads to).
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk cuts short would still be
    // committed, truncated; written directly, the short count shows.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (textMode)
        mode |= QIODevice::Text;
    if (!file.open(mode))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.error() == QFileDevice::NoError ? QStringLiteral("only part of it could be written") : file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
