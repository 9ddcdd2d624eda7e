/*
 * Runs one command from raw arguments to exit code. A parse error, a help text or the version ends
 * the run before the run log exists. Otherwise the log is opened first, and the request goes
 * either to the several-port runner or straight to the command table's handler, with one journal
 * record begun before the handler and finished after it with its exit code. The log is closed
 * last, after the exit code has been written to it.
 */
#include "CliMain.h"

#include "CliJournal.h"
#include "CliOptions.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Interrupt.h"
#include "PortFanOut.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "StandardStreams.h"
#include "TestHooks.h"
#include "base/BuildInfo.h"
#include "base/Clock.h"
#include "base/RunLog.h"

#include <cstdio>

namespace {

int runCommand(const CliRequest &request, ProgressOutput &progress)
{
    const QString command = request.command.join(QLatin1Char(' '));
    if (command == QLatin1String("ports"))
        return runPorts(request);
    if (command == QLatin1String("info"))
        return runInfo(request, progress);
    if (command == QLatin1String("read"))
        return runRead(request, progress);
    if (command == QLatin1String("write"))
        return runWrite(request, progress);
    if (command == QLatin1String("export-yaml"))
        return runExportYaml(request);
    if (command == QLatin1String("lua check"))
        return runLuaCheck(request);
    if (command == QLatin1String("lua upload"))
        return runLuaUpload(request, progress);
    if (command == QLatin1String("flash"))
        return runFlash(request, progress);
    if (command == QLatin1String("journal"))
        return runJournal(request);
    if (command == QLatin1String("lorawan-export"))
        return runLorawanExport(request, progress);
    // What is left here is `console`: the parser lets only words of the command table through, and
    // `help` is answered from helpText earlier. A command added to the table needs its own branch
    // above, or it would start a console.
    return runConsole(request, progress);
}

void writeOut(const QString &text) { std::fputs(text.toLocal8Bit().constData(), stdout); }

} // namespace

int runCli(const QStringList &arguments)
{
    const CliParse parse = parseCommandLine(arguments);
    if (!parse.request) {
        std::fprintf(stderr, "movrant-cli: %s\n", qPrintable(parse.error));
        return exitcode::USAGE;
    }
    const CliRequest &request = *parse.request;
    if (!request.helpText.isEmpty()) {
        writeOut(request.helpText);
        return exitcode::OK;
    }
    if (request.version) {
        writeOut(QStringLiteral("%1, package %2\n").arg(applicationTitle(), packageVersion()));
        return exitcode::OK;
    }
    testhooks::apply();
    if (isStandardStream(request.output))
        report::resultsToStandardError();

    runlog::setEcho(request.debug ? runlog::Echo::StandardError : runlog::Echo::None);
    QString error;
    const QDateTime start = wallclock::now();
    // No port is touched before the log is open, so this failure leaves a converter as it was.
    if (!runlog::openUnique(request.logDir, start, buildIdentifier(), &error)) {
        std::fprintf(stderr, "movrant-cli: run log: %s\n", qPrintable(error));
        return exitcode::FAILED;
    }
    Interrupt::instance();
    print("movrant-cli ", arguments.mid(1).join(QLatin1Char(' ')));
    int exitCode = exitcode::OK;
    // `lorawan-export` with two ports takes the other branch: it handles its ports in turn within
    // one call.
    if (request.ports.size() > 1 && servesSeveralPorts(request.command)) {
        exitCode = runOnEveryPort(request, start, runCommand);
    } else {
        ProgressOutput progress(request.quiet);
        clijournal::begin(request);
        exitCode = runCommand(request, progress);
        clijournal::finish(exitCode);
    }
    print("movrant-cli ends with exit code ", exitCode);
    runlog::close();
    return exitCode;
}
