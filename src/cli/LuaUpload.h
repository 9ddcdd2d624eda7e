#pragma once

#include "lua/LuaBuilder.h"

#include <QString>

#include <optional>

class ConverterLink;
class ProgressOutput;

// What follows the upload: the restart of the Lua editor's "Send", or
// nothing, for a configuration write that restarts the converter itself.
enum class AfterUpload { Restart, NoRestart };

// Compiles and uploads the script and, after a restart, waits for the
// converter to answer again. Gives the script as the converter now gives it
// back (with the blanks in front of a fragments file); none, with the
// reason, after a failure.
std::optional<QString> uploadLuaScript(ConverterLink &link, ProgressOutput &progress, const LuaBuildInput &input, AfterUpload after,
                                       QString *error);
