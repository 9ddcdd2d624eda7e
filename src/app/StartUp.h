#pragma once

#include <QDateTime>
#include <QStringList>

// The start-up steps that come before the window: the run log with its
// header, the frame catalogue and session state, and the command line.
struct StartUpResult {
    bool proceed = false;  // false: end now with exitCode
    int exitCode = 0;
};

// `arguments` holds the program name first, as argv does.
StartUpResult startUp(const QStringList &arguments, const QDateTime &startTime);
