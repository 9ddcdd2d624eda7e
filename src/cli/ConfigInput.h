#pragma once

#include "config/ConfigValues.h"
#include "config/PreparedConfig.h"
#include "lua/LuaCompiler.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CliRequest;

// A configuration file on its way to the converter, through the window's own steps.
namespace configinput {

// The values shown for a converter of this mode before anything was loaded.
ConfigValues startingValues(const QString &modeWord, bool isNBIoT);

// The file applied to `shown` as the window's "load from file" does. None,
// with the one-line reason, for a file that cannot be applied.
std::optional<ConfigValues> applyFile(const QString &path, const ConfigValues &shown, QString *error);

// The blocks of a save at the wall clock's time; none with the refusal's text.
std::optional<PreparedConfig> prepare(const ConfigValues &values, bool isNBIoT, QString *error);

LuaCompilerSetup compilerSetup(const CliRequest &request);

} // namespace configinput
