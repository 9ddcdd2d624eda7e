#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

// "-" as a file argument is standard input, as the output file of -o
// standard output: the one rule every command follows.
namespace standardstreams {

inline const QString STANDARD_STREAM = QStringLiteral("-");
inline const QString STANDARD_INPUT_NAME = QStringLiteral("standard input");

bool isStandardStream(const QString &argument);

// The file to open for a file argument, checked to open for reading. For
// "-", standard input read once (whichever command or port asks first) into
// a private temporary file that lives until the process ends. Refused, with
// "cannot read FILE: reason" as the text, when it cannot be read.
Result<QString> readablePath(const QString &argument);

// `text` with the temporary file of standard input named as such.
QString named(const QString &text);

// The bytes written to standard output as they are; the reason, as the
// failure's text, when that fails.
Result<void> writeToStandardOutput(const QByteArray &bytes);

} // namespace standardstreams

using standardstreams::isStandardStream;
using standardstreams::STANDARD_STREAM;
