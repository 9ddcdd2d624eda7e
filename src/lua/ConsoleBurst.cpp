#include "ConsoleBurst.h"

#include "base/RunLog.h"
#include "link/SerialLine.h"

#include <utility>

namespace luaconsole {

namespace {
constexpr int SMALL_PIECE = 64;
constexpr qint64 LARGE_BURST = 256;
}

int pieceSize(qint64 waitingAtStart)
{
    // For example, 255 waiting bytes give 64, 256 also give 64, and 1000 give 250.
    return waitingAtStart < LARGE_BURST ? SMALL_PIECE : static_cast<int>(waitingAtStart / 4);
}

bool receiveBurst(SerialLine &line, const std::function<void(const QString &piece)> &deliver,
                  const std::function<void(int percent)> &progress, QString *error)
{
    const qint64 total = line.bytesWaiting(error);
    if (total < 0)
        return false;
    const int size = pieceSize(total);
    qint64 delivered = 0;
    bool reporting = false;
    for (;;) {
        QByteArray piece;
        qint64 waiting = 0;
        while (piece.size() < size && (waiting = line.bytesWaiting(error)) > 0) {
            QByteArray bytes;
            if (!line.read(qMin<qint64>(waiting, size - piece.size()), &bytes, error))
                return false;
            piece += bytes;
        }
        if (waiting < 0)
            return false;
        if (piece.isEmpty())
            break;
        // A burst that is one piece shows no progress: at the line's own
        // rate the bar would flash on and off a thousand times a second.
        if (!reporting && (waiting = line.bytesWaiting(error)) != 0) {
            if (waiting < 0)
                return false;
            reporting = true;
            progress(0);
        }
        delivered += piece.size();
        // With its length: the converter's NUL bytes are text too.
        deliver(QString::fromLatin1(piece.constData(), piece.size()));
        // Bytes that arrived during the burst may take it past what first waited.
        if (reporting)
            progress(static_cast<int>(qMin<qint64>(99, delivered * 100 / qMax<qint64>(total, 1))));
    }
    if (reporting)
        progress(100);
    return true;
}

QStringList ReceivedLines::add(const QString &piece)
{
    m_rest += piece;
    QStringList lines;
    int from = 0;
    for (int end = m_rest.indexOf(QLatin1Char('\n')); end >= 0; end = m_rest.indexOf(QLatin1Char('\n'), from)) {
        lines << escapeControls(m_rest.mid(from, end + 1 - from));
        from = end + 1;
    }
    m_rest.remove(0, from);
    while (m_rest.size() >= MAX_CHARS) {
        lines << escapeControls(m_rest.left(MAX_CHARS));
        m_rest.remove(0, MAX_CHARS);
    }
    return lines;
}

QString ReceivedLines::takeRest() { return escapeControls(std::exchange(m_rest, QString())); }

} // namespace luaconsole
