#pragma once

#include "base/Result.h"

#include <QString>

// Saves the editor's text as a script file, in the system's 8-bit encoding
// with the platform's line ends. The old file is replaced only once the new
// one is complete, so a failed save leaves it as it was. Refuses a text the
// system's encoding cannot store, since loading it back would not give the
// same text.
Result<void> saveLuaScript(const QString &fileName, const QString &text);
