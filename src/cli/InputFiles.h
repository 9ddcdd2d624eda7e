#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Script and firmware files, read by the window's own file loader.
namespace inputfiles {

// Text in the system's encoding with LF line ends; none with the reason.
std::optional<QString> readScript(const QString &path, QString *error);
std::optional<QByteArray> readFirmware(const QString &path, QString *error);

} // namespace inputfiles
