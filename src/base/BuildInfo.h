#pragma once

#include <QString>

// What this build calls itself.
QString applicationName();
QString versionText();
// The build identifier baked into this build, or "unknown sha".
QString buildIdentifier();
// "Movrant Configuration Tool 2019.12 (1a2b3c4)"
QString applicationTitle();
