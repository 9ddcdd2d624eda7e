#include "RequiredFunctions.h"

#include <QRegularExpression>

namespace {

bool called(const QString &code, const QString &name)
{
    return QRegularExpression(name + QStringLiteral("\\s*\\(")).match(code).hasMatch();
}

} // namespace

RequiredFunctionCheck checkRequiredFunctions(const QString &code, bool isNBIoT)
{
    RequiredFunctionCheck check;
    const auto found = [&](const char *name) {
        const QString pattern = QString::fromLatin1(name);
        if (called(code, pattern))
            return true;
        check.missing << pattern;
        return false;
    };
    // Each test runs only while the outcome is open: a LoRaWAN script passes
    // on "api.loraSend" alone.
    const bool handlers = found("onWake") && found("onStartup");
    if (isNBIoT)
        check.passed = handlers && (found("api.nbSend") || found("api.nbAT"));
    else
        check.passed = found("api.loraSend");
    return check;
}
