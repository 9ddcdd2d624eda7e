#pragma once

#include <QString>

#include <functional>

class SerialLine;

namespace luaconsole {

// Received text goes to the window in pieces small enough to show at once:
// 64 characters, or a quarter of a burst of 256 bytes or more.
int pieceSize(qint64 waitingAtStart);

// Reads what waits on the line, and what arrives meanwhile, until nothing
// waits. Each byte becomes the character of the same code (ISO 8859-1). A
// piece is delivered when it is full or nothing more waits. Progress: 0
// first, one value below 100 after each piece, 100 at the end. False with
// the line's error when it failed.
bool receiveBurst(SerialLine &line, const std::function<void(const QString &piece)> &deliver,
                  const std::function<void(int percent)> &progress, QString *error);

} // namespace luaconsole
