/*
 * Turns a configuration file into a frame script with no converter connected, so the mode and the
 * NB-IoT choice come from the request. The file is applied over that mode's starting values, the
 * result is prepared, its Lua is built if it uses any, and the text goes to standard output or a
 * file. Each stage returns on its own failure, so output begins only once the whole script exists.
 */
#include "CliOptions.h"
#include "Commands.h"
#include "ConfigInput.h"
#include "ExitCode.h"
#include "Report.h"
#include "StandardStreams.h"
#include "files/FrameScript.h"
#include "link/ConverterMode.h"
#include "lua/LuaBuilder.h"

int runExportYaml(const CliRequest &request)
{
    const ConverterMode mode = *converterModeOf(request.mode);
    const Result<ConfigValues> values =
        configinput::applyFile(request.files.first(), configinput::startingValues(request.mode, request.nbiot));
    if (!values)
        return report::failure(exitcode::USAGE, values.failure().text.source());
    const Result<PreparedConfig> prepared = configinput::prepare(*values, request.nbiot);
    if (!prepared)
        return report::failure(exitcode::USAGE, prepared.failure().text.source());
    QStringList luaItems;
    if (usesLua(*prepared)) {
        const LuaBuild build = buildLuaCode({values->luaCode, request.nbiot, true, configinput::compilerSetup(request)});
        if (!build.succeeded())
            return report::failure(exitcode::USAGE, report::reason(*build.refusal));
        luaItems = build.dryRunList;
    }
    // A mode without a bus variant is exported as Mbus. luaItems is still empty here when the
    // configuration uses no Lua.
    const Result<std::optional<QByteArray>> script = frameScriptText(
        *prepared, *values, mode.busVariant.value_or(BusVariant::Mbus), mode.useOnlyLua, request.nbiot, luaItems);
    if (!script)
        return report::failure(exitcode::FAILED, report::reason(script.failure()));
    const std::optional<QByteArray> &text = script.value();
    // A failed Result above means the script could not be made (status 1); an empty optional means
    // this input gives none (status 2).
    if (!text)
        return report::failure(exitcode::USAGE, QStringLiteral("the configuration gives no frame script"));
    if (isStandardStream(request.output)) {
        if (const Result<void> written = standardstreams::writeToStandardOutput(*text); !written)
            return report::failure(exitcode::FAILED, written.failure().text.source());
        return exitcode::OK;
    }
    if (const Result<void> saved = saveFrameScript(request.output, *text); !saved)
        return report::failure(exitcode::FAILED, report::reason(saved.failure()));
    report::result(QStringLiteral("Frame script written to ") + request.output);
    return exitcode::OK;
}
