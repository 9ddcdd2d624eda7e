#pragma once

#include <QSettings>

// The tool's own settings: the application key, the recent ports.
inline QSettings toolSettings() { return QSettings(QStringLiteral("Movrant"), QStringLiteral("ConfigurationTool")); }
