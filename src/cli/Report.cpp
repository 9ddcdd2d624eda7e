#include "Report.h"

#include "CliJournal.h"
#include "base/RunLog.h"

#include <cstdio>

namespace report {

void result(const QString &line)
{
    print("Result: ", line);
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

QString reason(const UiText &text, const UiText &detail)
{
    return (text + QStringLiteral(" ") + detail).source().simplified();
}

int failure(int exitCode, const QString &reason)
{
    print("Failed (exit ", exitCode, "): ", reason);
    clijournal::noteReason(reason);
    const QString line = QStringLiteral("movrant-cli: ") + QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return exitCode;
}

} // namespace report
