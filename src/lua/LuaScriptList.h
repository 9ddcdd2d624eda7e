#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The Lua scripts under the working directory, for the script list.
struct LuaScriptList {
    // Display names sorted by character code, duplicates kept.
    QStringList names;
    // Display name -> path beginning with "."; a later file of the same
    // name replaces an earlier one.
    QMap<QString, QString> paths;
};

// Walks the working directory top-down (a directory's files before its
// subdirectories', unreadable directories skipped, links to directories not
// followed). Every file whose name contains ".lua" is listed under the part
// of its name before the first ".".
LuaScriptList listAllLuaScripts();
