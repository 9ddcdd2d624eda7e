#pragma once

#include <QString>
#include <QStringList>

// The files of one kind the user opened or saved last, and the folder of
// the last one, kept among the tool's settings: file dialogs open there, and
// the load buttons offer the recent files.
enum class FileKind { Configuration, LuaScript, Firmware, FrameScript };

namespace filehistory {

// The folder a dialog for this kind starts in; empty when none is known
// (or it is gone), which leaves the platform's choice.
QString lastFolder(FileKind kind);
// Most recent first, at most five, only those still there.
QStringList recentFiles(FileKind kind);
void remember(FileKind kind, const QString &path);

} // namespace filehistory
