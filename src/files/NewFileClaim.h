#pragma once

#include "base/Result.h"

#include <QDir>
#include <QString>

// Claims a free name "<base>.cfg", "<base>-2.cfg", "<base>-3.cfg"... in the
// folder by creating it empty: the system lets only one thread or process
// create a file, so writers that pick a name at the same moment (several
// ports of one run, several processes in one folder) never share one, and
// a file already there is never replaced. The caller replaces the claimed
// file whole (writeFileAtomically) or removes it again. When no file can be
// created, the reason, in plain English, is the failure's text.
Result<QString> claimNewFile(const QDir &folder, const QString &baseName);
