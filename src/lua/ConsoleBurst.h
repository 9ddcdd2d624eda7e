#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SerialLine;

namespace luaconsole {

// Received text goes to the window in pieces small enough to show at once:
// 64 characters, or a quarter of a burst of 256 bytes or more.
int pieceSize(qint64 waitingAtStart);

// Reads what waits on the line, and what arrives meanwhile, until nothing
// waits. Each byte becomes the character of the same code (ISO 8859-1). A
// piece is delivered when it is full or nothing more waits. Progress, for a
// burst of more than one piece: 0 first, one value below 100 after each
// piece, 100 at the end. False with the line's error when it failed.
bool receiveBurst(SerialLine &line, const std::function<void(const QString &piece)> &deliver,
                  const std::function<void(int percent)> &progress, QString *error);

// What the converter prints, as run-log lines: one line per received line,
// its line end included and, like the rest, escaped; a line that has no end
// yet waits for the next piece, and one that grows too long is written as it
// stands.
class ReceivedLines {
public:
    static constexpr int MAX_CHARS = 4096;

    // The complete lines among what has come so far.
    QStringList add(const QString &piece);
    // The line begun and not ended, if any; nothing waits afterwards.
    QString takeRest();
    bool holdsRest() const { return !m_rest.isEmpty(); }

private:
    QString m_rest;
};

} // namespace luaconsole
