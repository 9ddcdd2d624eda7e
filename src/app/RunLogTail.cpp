#include "RunLogTail.h"

#include <QFile>

#include <algorithm>

namespace runlogtail {

namespace {

constexpr qint64 READ_STEP = 256 * 1024;
// Lines of one traced exchange: time, request, its name, two of answer, an empty one.
constexpr int EXCHANGE_LINES = 6;

bool isTimeLine(const QString &text)
{
    return text.size() == 17 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

// Byte offsets of the line starts in `bytes`, which begins at a line start
// when `atFileStart`, else wherever the backwards read reached.
QVector<qint64> lineStarts(const QByteArray &bytes, bool atFileStart)
{
    QVector<qint64> starts;
    if (atFileStart && !bytes.isEmpty())
        starts << 0;
    for (int i = bytes.indexOf('\n'); i >= 0 && i + 1 < bytes.size(); i = bytes.indexOf('\n', i + 1))
        starts << i + 1;
    return starts;
}

// The one line that ends at `request.end` and is longer than the byte
// budget: its start is looked for without keeping what lies between, and
// only its shown beginning is read.
Chunk longLineBefore(QFile &file, const Request &request, qint64 searchedDownTo)
{
    Chunk chunk;
    qint64 start = 0;
    for (qint64 at = searchedDownTo; at > 0;) {
        const qint64 step = std::min(READ_STEP, at);
        at -= step;
        QByteArray read;
        if (!file.seek(at) || (read = file.read(step)).size() != step) {
            chunk.error = file.errorString();
            return chunk;
        }
        const int newline = read.lastIndexOf('\n');
        if (newline >= 0) {
            start = at + newline + 1;
            break;
        }
    }
    QByteArray head;
    if (!file.seek(start) || (head = file.read(std::min<qint64>(4 * MAX_LINE_CHARS, request.end - start))).isNull()) {
        chunk.error = file.errorString();
        return chunk;
    }
    chunk.start = start;
    chunk.lines.append({QString::fromUtf8(head).left(MAX_LINE_CHARS) + QChar(0x2026), start});
    return chunk;
}

} // namespace

QVector<Line> messageLines(const QString &message, qint64 offset)
{
    QVector<Line> lines;
    for (const QString &text : message.split(QLatin1Char('\n'))) {
        lines.append({text, offset});
        if (offset >= 0)
            offset += text.toUtf8().size() + 1;
    }
    return lines;
}

QString shownText(const QString &line)
{
    QString text = line.size() <= MAX_LINE_CHARS ? line : line.left(MAX_LINE_CHARS) + QChar(0x2026);
    // Characters the view would take for the start of a paragraph: one line stays one line.
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QLatin1Char(' ');
    return text;
}

void PingFilter::feed(const Line &line, QVector<Line> *shown)
{
    if (!m_hide) {
        shown->append(line);
        return;
    }
    const QString &text = line.text;
    switch (m_state) {
    case State::AfterTime:
        if (text.startsWith(QLatin1String("REQ: \""))) {
            m_held.append(line);
            m_state = State::AfterRequest;
            return;
        }
        break;
    case State::AfterRequest:
        if (text == QLatin1String("REQ ID: \"Ping\"")) {
            m_held.clear();
            m_state = State::InPing;
            return;
        }
        break;
    case State::InPing:
        if (text.startsWith(QLatin1String("ANS (HEX): \"")) || text.startsWith(QLatin1String("ANS: \"")))
            return;
        m_state = State::Outside;
        if (text.isEmpty())
            return;
        break;
    case State::Outside:
        break;
    }
    flush(shown);
    if (isTimeLine(text)) {
        m_held.append(line);
        m_state = State::AfterTime;
    } else {
        shown->append(line);
    }
}

void PingFilter::flush(QVector<Line> *shown)
{
    *shown += m_held;
    m_held.clear();
    if (m_state != State::InPing)
        m_state = State::Outside;
}

Chunk readBefore(const Request &request)
{
    Chunk chunk;
    chunk.start = request.end;
    QFile file(request.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        chunk.error = file.errorString();
        return chunk;
    }
    // Backwards in steps until enough lines are shown, the byte budget is
    // spent or the file's start is reached; hidden pings may need more.
    QByteArray bytes;
    qint64 from = request.end;
    int newlines = 0;
    int wantedLines = request.maxLines;
    const qint64 budget = std::max(request.maxBytes, READ_STEP);
    for (;;) {
        while (from > 0 && newlines <= wantedLines && request.end - from < budget) {
            const qint64 step = std::min(READ_STEP, from);
            QByteArray read;
            if (!file.seek(from - step) || (read = file.read(step)).size() != step) {
                chunk.error = file.errorString();
                return chunk;
            }
            from -= step;
            newlines += read.count('\n');
            bytes.prepend(read);
        }
        QVector<qint64> starts = lineStarts(bytes, from == 0);
        if (starts.isEmpty() && from > 0)
            return longLineBefore(file, request, from);
        const bool allRead = starts.size() <= wantedLines && (from == 0 || request.end - from >= budget);
        const auto lineText = [&](int i) {
            const qint64 begin = starts.at(i);
            qint64 length = (i + 1 < starts.size() ? starts.at(i + 1) : bytes.size()) - begin;
            if (length > 0 && bytes.at(static_cast<int>(begin + length - 1)) == '\n')
                --length;
            return QString::fromUtf8(bytes.constData() + begin, static_cast<int>(length));
        };
        int first = std::max(0, starts.size() - wantedLines);
        // A part that would begin inside an exchange begins with the exchange,
        // or, where the bytes read begin inside it, after it: the next older
        // part then has its start.
        if (request.hidePings && first > 0) {
            for (int k = 1; k <= EXCHANGE_LINES && first - k >= 0; ++k)
                if (isTimeLine(lineText(first - k))) {
                    first -= k;
                    break;
                }
        } else if (request.hidePings && from > 0) {
            for (int k = 0; k < EXCHANGE_LINES && k < starts.size(); ++k)
                if (isTimeLine(lineText(k))) {
                    first = k;
                    break;
                }
        }
        starts.remove(0, first);
        QStringList texts;
        for (int i = 0; i < starts.size(); ++i)
            texts << lineText(i);
        QVector<Line> shown;
        PingFilter filter(request.hidePings);
        for (int i = 0; i < texts.size(); ++i)
            filter.feed({shownText(texts.at(i)), from + starts.at(i)}, &shown);
        filter.flush(&shown);
        if (shown.size() >= request.maxLines || allRead) {
            chunk.start = starts.isEmpty() ? request.end : from + starts.first();
            if (shown.size() > request.maxLines) {
                shown.remove(0, shown.size() - request.maxLines);
                chunk.start = shown.first().offset;
            }
            chunk.lines = std::move(shown);
            return chunk;
        }
        wantedLines *= 2;
    }
}

} // namespace runlogtail
