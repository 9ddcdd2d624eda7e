/*
 * Checks a Lua script without a converter, or uploads one and starts it. Both commands read the
 * file through inputfiles and use the same luaFindings check, so a script with findings is never
 * uploaded. The check takes the NB-IoT choice from the request, the upload from the connected
 * converter.
 */
#include "CliJournal.h"
#include "CliOptions.h"
#include "Commands.h"
#include "ConfigInput.h"
#include "config/OperationSteps.h"
#include "ConverterLink.h"
#include "ExitCode.h"
#include "InputFiles.h"
#include "UploadLuaScript.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "base/RunLog.h"
#include "lua/LuaSyntaxCheck.h"

#include <cstdio>

int runLuaCheck(const CliRequest &request)
{
    const QString path = request.files.first();
    const Result<QString> code = inputfiles::readScript(path);
    if (!code)
        return report::failure(exitcode::USAGE, code.failure().text.source());
    const QList<LuaFinding> findings = luaFindings(*code, request.nbiot);
    for (const LuaFinding &finding : findings) {
        // A finding without a line number (0 or less) names only the file: "a.lua: " instead of
        // "a.lua:12: ".
        const QString where = finding.line > 0 ? QStringLiteral("%1:%2: ").arg(path).arg(finding.line) : path + QStringLiteral(": ");
        const QString line = where + finding.message.source();
        print(line);
        // Findings go to standard error in the terminal's encoding, so that standard output has
        // only the OK line.
        std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    }
    // The findings are the reasons: no summary line after them.
    if (!findings.isEmpty()) {
        print("Lua check of ", path, ": ", findings.size(), " finding(s)");
        // A script with findings is a bad input file, so the status is 2, as for one that cannot
        // be read.
        return exitcode::USAGE;
    }
    report::result(path + QStringLiteral(": OK"));
    return exitcode::OK;
}

// The script is read before connecting, so a bad path never opens the port.
int runLuaUpload(const CliRequest &request, ProgressOutput &progress)
{
    const Result<QString> code = inputfiles::readScript(request.files.first());
    if (!code)
        return report::failure(exitcode::USAGE, code.failure().text.source());
    progress.begin(operationsteps::luaUploadCommand());
    ConverterLink link(progress);
    QString error;
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    clijournal::identify(link);
    if (link.isBoot())
        return report::failure(exitcode::FAILED, ConverterLink::inBootloaderText());
    // Has to wait for the connection, as the result depends on whether the converter is an NB-IoT
    // one. Only the first finding is reported here; runLuaCheck lists them all.
    const QList<LuaFinding> findings = luaFindings(*code, link.isNBIoT());
    if (!findings.isEmpty())
        return report::failure(exitcode::USAGE, request.files.first() + QStringLiteral(": ") + findingText(findings.first()).source());
    const LuaBuildInput input{*code, link.isNBIoT(), false, configinput::compilerSetup(request)};
    progress.enter(operationsteps::LUA);
    // AfterUpload::Restart is what lets the result below say that the script is running.
    if (!uploadLuaScript(link, progress, input, AfterUpload::Restart, &error))
        return report::failure(exitcode::FAILED, error);
    report::result(QStringLiteral("Lua script uploaded and running"));
    progress.finish(QStringLiteral("lua upload: script uploaded and running, "));
    return exitcode::OK;
}
