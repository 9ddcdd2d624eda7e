#pragma once

#include "base/Result.h"
#include "config/ConfigValues.h"
#include "config/PreparedConfig.h"
#include "lua/LuaCompiler.h"

#include <QString>
#include <QStringList>

struct CliRequest;

// A configuration file on its way to the converter, through the window's own steps.
namespace configinput {

// The values shown for a converter of this mode before anything was loaded.
ConfigValues startingValues(const QString &modeWord, bool isNBIoT);

// The file applied to `shown` as the window's "load from file" does. A file
// that cannot be applied is refused, the one-line reason the failure's text.
Result<ConfigValues> applyFile(const QString &path, const ConfigValues &shown);

// The blocks of a save at the wall clock's time; a refusal's text and detail
// as the failure's one-line text.
Result<PreparedConfig> prepare(const ConfigValues &values, bool isNBIoT);

LuaCompilerSetup compilerSetup(const CliRequest &request);

} // namespace configinput
