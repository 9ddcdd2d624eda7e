/*
 * Collects script files by a recursive walk from the working directory, filling the names and the
 * name-to-path map together, and sorts the names at the end.
 */
#include "LuaScriptList.h"

#include <QDir>
#include <QFileInfo>

namespace {

void walk(const QString &directory, LuaScriptList &list)
{
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
    // Held back until this directory's files are listed, which settles which path wins for a
    // repeated name.
    QStringList subdirectories;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            if (!entry.isSymLink())
                subdirectories << directory + QLatin1Char('/') + name;
        } else if (name.contains(QLatin1String(".lua"))) {
            // "main.v2.lua" is listed as "main", and so is "main.lua.bak", since ".lua" may stand
            // anywhere in the name.
            const QString displayName = name.left(name.indexOf(QLatin1Char('.')));
            list.names << displayName;
            list.paths.insert(displayName, directory + QLatin1Char('/') + name);
        }
    }
    for (const QString &subdirectory : subdirectories)
        walk(subdirectory, list);
}

} // namespace

LuaScriptList listAllLuaScripts()
{
    LuaScriptList list;
    walk(QStringLiteral("."), list);
    list.names.sort(Qt::CaseSensitive);
    return list;
}
