#pragma once

#include <QString>

// What this build calls itself.
QString applicationName();
QString versionText();
// The build identifier baked into this build, or "unknown sha".
QString buildIdentifier();
// The Debian package's version: the version text with the number of commits
// it was built from and the packaging's revision, "2019.12+291-1", larger
// with every commit.
QString packageVersion();
// "Movrant Configuration Tool 2019.12 (1a2b3c4)"
QString applicationTitle();
