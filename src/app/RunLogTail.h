#pragma once

#include <QString>
#include <QVector>

// Reading the run log for the Logger window from its end, a part at a time,
// so that a log of any size costs only the part shown. Plain functions, run
// on a worker.
namespace runlogtail {

struct Line {
    QString text;
    qint64 offset = -1;  // where the line starts in the file; -1 when it is not from the file
};

// One relayed message as the lines it takes in the file.
QVector<Line> messageLines(const QString &message, qint64 offset);

// A line longer than this is shown cut, with "…" at the end: the view lays
// out what it shows, and a single line of megabytes would take seconds.
// Carriage returns show as blanks.
constexpr int MAX_LINE_CHARS = 4000;
QString shownText(const QString &line);

// Drops the connection monitor's ping exchanges (time line, request, "REQ ID:
// \"Ping\"", the answer's two lines and the empty line after them) from lines
// fed in file order. The time and request lines of an exchange are held back
// until its name line shows whether it is a ping.
class PingFilter {
public:
    explicit PingFilter(bool hidePings) : m_hide(hidePings) {}
    void feed(const Line &line, QVector<Line> *shown);
    // The held-back lines, once nothing more follows for now.
    void flush(QVector<Line> *shown);
    bool holds() const { return !m_held.isEmpty(); }

private:
    enum class State { Outside, AfterTime, AfterRequest, InPing };
    bool m_hide;
    State m_state = State::Outside;
    QVector<Line> m_held;
};

struct Chunk {
    QVector<Line> lines;  // in file order, as they are to be shown
    qint64 start = 0;     // where the lines that were read begin: the end of the next older chunk
    QString error;        // empty when it was read
};

struct Request {
    QString fileName;
    qint64 end = 0;          // the chunk ends here (exclusive), at a line start
    int maxLines = 10000;    // at most this many shown lines
    qint64 maxBytes = 0;     // and about this many bytes read, whichever comes first
    bool hidePings = false;
};

// The last lines of the file's bytes [0, end).
Chunk readBefore(const Request &request);

} // namespace runlogtail
