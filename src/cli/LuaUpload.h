#pragma once

#include "lua/LuaBuilder.h"

#include <QString>

class ConverterLink;
class ProgressOutput;

// Compiles and uploads the script, restarts the converter and waits for it
// to answer again, as the Lua editor's "Send" does. False with the reason.
bool uploadLuaScript(ConverterLink &link, ProgressOutput &progress, const LuaBuildInput &input, QString *error);
