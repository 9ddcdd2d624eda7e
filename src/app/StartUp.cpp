#include "StartUp.h"

#include "base/RunLog.h"
#include "base/BuildInfo.h"
#include "link/Session.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void toStandardError(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputs("\n", stderr);
}

} // namespace

StartUpResult startUp(const QStringList &arguments, const QDateTime &startTime)
{
    QString error;
    runlog::setEcho(runlog::Echo::StandardOutput);
    if (!runlog::open(QStringLiteral("log"), startTime, buildIdentifier(), &error)) {
        toStandardError(error);
        return {false, 1};
    }

    session().reset();

    QCommandLineParser parser;
    parser.setApplicationDescription(applicationName());
    const QCommandLineOption debugOption(QStringLiteral("debug"),
                                         QStringLiteral("Show a converter as connected without pinging it, "
                                                        "accept every answer and trace more."));
    parser.addOption(debugOption);
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString reason = parser.errorText().isEmpty()
                                   ? QStringLiteral("Unexpected argument: ") + parser.positionalArguments().join(' ')
                                   : parser.errorText();
        toStandardError(reason);
        toStandardError(QStringLiteral("Usage: %1 [--debug]").arg(arguments.value(0, QStringLiteral("movrant-config"))));
        return {false, 2};
    }
    setDebug(parser.isSet(debugOption));
    return {true, 0};
}
