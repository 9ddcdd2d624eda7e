#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

// Script and firmware files, read as the window's own file loader reads them.
namespace inputfiles {

// Text in the system's encoding with LF line ends. A failure's text is the
// one-line reason, standard input named as such.
Result<QString> readScript(const QString &path);
Result<QByteArray> readFirmware(const QString &path);

} // namespace inputfiles
