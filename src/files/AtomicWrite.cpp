#include "AtomicWrite.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

Failure notWritten(const QString &reason) { return Failure::refused(UiText::plain(reason)); }

Result<void> writeAtomically(const QString &path, const QByteArray &bytes, bool textMode, bool ownerOnly)
{
    // The rename would put a regular file in place of a device, a FIFO or
    // a socket (or of the one a symlink leads to).
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return notWritten(QStringLiteral("%1 is not a regular file").arg(path));
    // The save would go to wherever the link leads (a dangling one creates
    // its target; /dev/stdout leads into the shell's file): keys go only
    // where they were sent.
    if (ownerOnly && target.isSymLink())
        return notWritten(QStringLiteral("%1 is a symbolic link; the file is not written through one").arg(path));
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk cuts short would still be
    // committed, truncated; written directly, the short count shows.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (textMode)
        mode |= QIODevice::Text;
    if (!file.open(mode))
        return notWritten(file.errorString());
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return notWritten(QStringLiteral("its permissions could not be restricted to the owner"));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.error() == QFileDevice::NoError ? QStringLiteral("only part of it could be written") : file.errorString();
        file.cancelWriting();
        return notWritten(reason);
    }
    if (!file.commit())
        return notWritten(file.errorString());
    return Done{};
}

} // namespace

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes, bool textMode)
{
    return writeAtomically(path, bytes, textMode, false);
}

Result<void> writePrivateFileAtomically(const QString &path, const QByteArray &bytes)
{
    return writeAtomically(path, bytes, false, true);
}
