#pragma once

#include <QSettings>

// The tool's stored settings (application key, recent ports, journal URL),
// shared by the window and the command line.
inline QSettings toolSettings() { return QSettings(QStringLiteral("Movrant"), QStringLiteral("ConfigurationTool")); }
