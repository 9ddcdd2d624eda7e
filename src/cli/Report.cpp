/*
 * Sends results, warnings and failures to the user and to the run log, with the port in front
 * while a PortScope lives on the calling thread. failure() also hands the reason to the journal
 * and to that scope, where the job picks it up for the summary.
 */
#include "Report.h"

#include "CliJournal.h"
#include "base/RunLog.h"

#include <cstdio>

namespace report {

namespace {

thread_local PortScope *currentPort = nullptr;
// One for the whole process, unlike currentPort, and changed without a lock: redirect it before
// other threads report.
std::FILE *resultStream = stdout;

QString portPrefix() { return currentPort ? currentPort->port() + QStringLiteral(": ") : QString(); }

void writeLine(std::FILE *stream, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

PortScope::PortScope(const QString &port)
    : m_port(port)
    , m_previous(currentPort)
{
    // Scopes may nest, but must end in reverse order and on the thread that opened them, since the
    // pointer is per thread.
    currentPort = this;
}

PortScope::~PortScope() { currentPort = m_previous; }

void result(const QString &line)
{
    print("Result: ", line);
    writeLine(resultStream, portPrefix() + line);
}

void warning(const QString &line)
{
    print("Warning: ", line);
    writeLine(stderr, QStringLiteral("movrant-cli: ") + portPrefix() + QStringLiteral("warning: ") + line);
}

void resultsToStandardError() { resultStream = stderr; }

QString reason(const UiText &text, const UiText &detail)
{
    // simplified() also drops the blank that an empty detail leaves at the end.
    return (text + QStringLiteral(" ") + detail).source().simplified();
}

QString reason(const Failure &failure) { return reason(failure.text, failure.detail); }

int failure(int exitCode, const QString &reason)
{
    print("Failed (exit ", exitCode, "): ", reason);
    clijournal::noteReason(reason);
    // The log and the journal get the reason with its line breaks, the user and the summary get it
    // without.
    const QString oneLine = QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (currentPort)
        currentPort->m_lastFailure = oneLine;
    writeLine(stderr, QStringLiteral("movrant-cli: ") + portPrefix() + oneLine);
    return exitCode;
}

} // namespace report
