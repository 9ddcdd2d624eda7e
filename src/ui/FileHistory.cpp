#include "FileHistory.h"

#include "base/ToolSettings.h"
#include "link/SerialLineRecent.h"

#include <QDir>
#include <QFileInfo>

namespace filehistory {

namespace {

QString keyOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Configuration:
        return QStringLiteral("configuration");
    case FileKind::LuaScript:
        return QStringLiteral("lua");
    case FileKind::Firmware:
        return QStringLiteral("firmware");
    case FileKind::FrameScript:
        break;
    }
    return QStringLiteral("yaml");
}

QString folderKey(FileKind kind) { return QStringLiteral("files/") + keyOf(kind) + QStringLiteral("/folder"); }
QString recentKey(FileKind kind) { return QStringLiteral("files/") + keyOf(kind) + QStringLiteral("/recent"); }

} // namespace

QString lastFolder(FileKind kind)
{
    const QString folder = toolSettings().value(folderKey(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QStringList recentFiles(FileKind kind)
{
    QStringList files;
    for (const QString &path : toolSettings().value(recentKey(kind)).toStringList()) {
        if (QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

void remember(FileKind kind, const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QSettings settings = toolSettings();
    settings.setValue(folderKey(kind), QFileInfo(absolute).absolutePath());
    // The same short list as the ports that connected last.
    settings.setValue(recentKey(kind), recentports::withPort(settings.value(recentKey(kind)).toStringList(), absolute));
}

} // namespace filehistory
