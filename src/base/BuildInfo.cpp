/*
 * Wraps build macros, which QStringLiteral needs as string literals, in functions.
 */
#include "base/BuildInfo.h"

#include "Version.h"

QString applicationName() { return QStringLiteral(APPLICATION_NAME); }
QString versionText() { return QStringLiteral(VERSION_TEXT); }
QString buildIdentifier() { return QStringLiteral(BUILD_SHA); }
QString packageVersion() { return QStringLiteral(PACKAGE_VERSION); }

QString applicationTitle()
{
    // One arg call fills all three places, so "%1" inside a value stays untouched.
    return QStringLiteral("%1 %2 (%3)").arg(applicationName(), versionText(), buildIdentifier());
}
