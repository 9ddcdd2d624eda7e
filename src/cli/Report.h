#pragma once

#include "base/UiText.h"

#include <QString>

// What the command line tells its user: results on standard output, one-line
// reasons on standard error. Both also go to the run log.
namespace report {

void result(const QString &line);
// A message and its detail as one line, in English.
QString reason(const UiText &text, const UiText &detail);
// Prints "movrant-cli: <reason>" and returns exitCode, for `return report::failure(...)`.
int failure(int exitCode, const QString &reason);

} // namespace report
