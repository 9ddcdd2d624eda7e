#pragma once

#include <QStringList>

// The whole command line run after the application object exists: options,
// run log, the command. Returns the exit code.
int runCli(const QStringList &arguments);
