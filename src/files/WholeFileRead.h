#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

// Script and firmware files picked by the user, read whole. A failure's
// text is the status line "Could not load file NAME: reason!", also written
// to the run log.

// The file as text in the system's 8-bit encoding with LF line ends;
// refused when it cannot be read or is not valid in that encoding.
Result<QString> readScriptFile(const QString &fileName);

// The file's bytes as they are; refused when it cannot be read.
Result<QByteArray> readFirmwareFile(const QString &fileName);
