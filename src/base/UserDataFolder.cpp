#include "UserDataFolder.h"

#include <QDir>
#include <QStandardPaths>

// A fixed name rather than the application's: movrant-config and movrant-cli
// look in the same place.
QString userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("movrant"));
}
