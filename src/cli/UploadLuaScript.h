#pragma once

#include "lua/AfterUpload.h"
#include "lua/LuaBuilder.h"

#include <QString>

#include <optional>

class ConverterLink;
class ProgressOutput;

// Compiles and uploads the script and, after a restart, waits for the
// converter to answer again. Gives the script as the converter now gives it
// back (with the blanks in front of a fragments file); none, with the
// reason, after a failure.
std::optional<QString> uploadLuaScript(ConverterLink &link, ProgressOutput &progress, const LuaBuildInput &input, AfterUpload after,
                                       QString *error);
