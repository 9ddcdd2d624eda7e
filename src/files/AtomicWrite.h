#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

// Writes the bytes into a temporary file beside `path` and renames it over
// `path` only once everything is written, so that a failed or interrupted
// save leaves the previous file as it was. In text mode line ends become the
// platform's. A path that leads to something other than a regular file (a
// device, a FIFO) is refused. A file not written gives the reason, in plain
// English, as the failure's text.
Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes, bool textMode);

// The same for a file only its owner may read and write (0600 on Unix), from
// the first byte on: for files that hold keys. A symbolic link is refused
// too, also one to a regular file or to nothing.
Result<void> writePrivateFileAtomically(const QString &path, const QByteArray &bytes);
