#pragma once

#include "base/Result.h"
#include "base/UiText.h"

#include <QString>

// What the command line tells its user: results on standard output, one-line
// reasons on standard error. Both also go to the run log.
namespace report {

void result(const QString &line);
// A message and its detail as one line, in English.
QString reason(const UiText &text, const UiText &detail);
// The same line for a failure's text and detail.
QString reason(const Failure &failure);
// "movrant-cli: warning: <line>" on standard error; the run goes on.
void warning(const QString &line);
// Results go to standard error from now on: standard output carries the data (-o -).
void resultsToStandardError();
// Prints "movrant-cli: <reason>" and returns exitCode, for `return report::failure(...)`.
int failure(int exitCode, const QString &reason);

// While it lives, the results and failures told on this thread are one
// port's of several served at once: each line starts with the port, and the
// last failure's reason is kept for the summary.
class PortScope {
public:
    explicit PortScope(const QString &port);
    ~PortScope();
    PortScope(const PortScope &) = delete;
    PortScope &operator=(const PortScope &) = delete;

    QString lastFailure() const { return m_lastFailure; }
    QString port() const { return m_port; }

private:
    friend int failure(int exitCode, const QString &reason);
    friend void result(const QString &line);
    const QString m_port;
    QString m_lastFailure;
    PortScope *const m_previous;
};

} // namespace report
