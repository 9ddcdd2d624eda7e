/*
 * Prepares the process before any window exists: it parses the arguments, changes folder if asked,
 * opens the run log and sets the debug flag. Failures go to standard error and come back as an
 * exit code, 1 for the folder or the log and 2 for a bad command line.
 */
#include "StartUp.h"

#include "base/RunLog.h"
#include "base/BuildInfo.h"
#include "base/UserDataFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void toStandardError(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputs("\n", stderr);
}

// A start from the desktop menu works in the tool's own folder, not in the
// home folder the menu starts it in. False with the reason when it cannot.
bool enterMenuStartFolder(QString *error)
{
    const QString folder = userDataFolder();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        *error = QStringLiteral("Cannot use the folder %1").arg(folder);
        return false;
    }
    return true;
}

} // namespace

StartUpResult startUp(const QStringList &arguments, const QDateTime &startTime)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(applicationName());
    const QCommandLineOption debugOption(QStringLiteral("debug"),
                                         QStringLiteral("Show a converter as connected without pinging it, "
                                                        "accept every answer and trace more."));
    const QCommandLineOption menuOption(QStringLiteral("from-menu"),
                                        QStringLiteral("Started from the desktop menu: work in the user's data "
                                                       "folder instead of the working directory."));
    parser.addOptions({debugOption, menuOption});
    // parse() only reports a failure, where process() would end the program itself; the result is
    // kept so that the log is opened first. A leftover positional argument counts as a failure
    // too.
    const bool parsed = parser.parse(arguments) && parser.positionalArguments().isEmpty();

    QString error;
    // This has to precede runlog::open(), whose "log" folder is relative to the working directory.
    if (parsed && parser.isSet(menuOption) && !enterMenuStartFolder(&error)) {
        toStandardError(error);
        return {false, 1};
    }
    runlog::setEcho(runlog::Echo::StandardOutput);
    if (!runlog::open(QStringLiteral("log"), startTime, buildIdentifier(), &error)) {
        toStandardError(error);
        return {false, 1};
    }

    if (!parsed) {
        // The parser has no error text when a stray argument is the only problem: "foo" then gives
        // "Unexpected argument: foo".
        const QString reason = parser.errorText().isEmpty()
                                   ? QStringLiteral("Unexpected argument: ") + parser.positionalArguments().join(' ')
                                   : parser.errorText();
        toStandardError(reason);
        toStandardError(QStringLiteral("Usage: %1 [--debug] [--from-menu]")
                            .arg(arguments.value(0, QStringLiteral("movrant-config"))));
        return {false, 2};
    }
    setDebug(parser.isSet(debugOption));
    return {true, 0};
}
