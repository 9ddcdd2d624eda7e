#pragma once

#include <QDateTime>
#include <QStringList>

// The start-up steps that come before the window: the run log with its
// header, the frame catalogue and session state, and the command line.
// `--from-menu` (the desktop entry's command) first makes the user's data
// folder the working directory, so the run log, backups and scripts go there.
struct StartUpResult {
    bool proceed = false;  // false: end now with exitCode
    int exitCode = 0;
};

// `arguments` holds the program name first, as argv does.
StartUpResult startUp(const QStringList &arguments, const QDateTime &startTime);
