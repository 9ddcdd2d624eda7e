#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes the bytes into a temporary file beside `path` and renames it over
// `path` only once everything is written, so that a failed or interrupted
// save leaves the previous file as it was. In text mode line ends become the
// platform's. A path that leads to something other than a regular file (a
// device, a FIFO) is refused. Gives the reason when the file was not written.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, bool textMode);

// The same for a file only its owner may read and write (0600 on Unix), from
// the first byte on: for files that hold keys. A symbolic link is refused
// too, also one to a regular file or to nothing.
std::optional<QString> writePrivateFileAtomically(const QString &path, const QByteArray &bytes);
