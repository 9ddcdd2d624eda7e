/*
 * Takes a configuration file to the blocks of a save: startingValues() gives the base, applyFile()
 * lays the file over it, and prepare() builds the blocks from the result, with each refusal
 * reduced to one line of text.
 */
#include "ConfigInput.h"

#include "CliOptions.h"
#include "Report.h"
#include "StandardStreams.h"
#include "base/Clock.h"
#include "config/PrepareConfig.h"
#include "files/ConfigBackup.h"
#include "files/ConfigFileLoad.h"

namespace configinput {

ConfigValues startingValues(const QString &modeWord, bool isNBIoT)
{
    LoadedSnapshot nothingLoaded;
    nothingLoaded.modeWord = modeWord;
    nothingLoaded.isNBIoT = isNBIoT;
    return loadedConfigValues(nothingLoaded);
}

Result<ConfigValues> applyFile(const QString &path, const ConfigValues &shown)
{
    const Result<QString> file = standardstreams::readablePath(path);
    if (!file)
        return file.failure();
    // The failure is checked before the values are used, so what a failed load left in them is not
    // passed on.
    const ConfigLoad load = loadConfigFile(file.value(), shown);
    if (load.failure)
        return Failure::refused(UiText::plain(standardstreams::named(report::reason(*load.failure))));
    return load.values;
}

Result<PreparedConfig> prepare(const ConfigValues &values, bool isNBIoT)
{
    Result<PreparedConfig> preparation = prepareDataForSaving(values, isNBIoT, wallclock::now());
    if (!preparation)
        return Failure::refused(UiText::plain(report::reason(preparation.failure())));
    return preparation;
}

// A folder in the request replaces the search: it becomes both the compiler's location and the
// sole entry in the list of places.
LuaCompilerSetup compilerSetup(const CliRequest &request)
{
    // The folder given is the one place looked in, and a missing compiler says so.
    if (!request.compilerDir.isEmpty())
        return LuaCompilerSetup{request.compilerDir, LUA_COMPILE_TIME_LIMIT_MS, {request.compilerDir}};
    return LuaCompilerSetup::find();
}

} // namespace configinput
