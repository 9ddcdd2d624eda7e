/*
 * Turns answers into run-log text without printing it. An exchange cuts the answer to its traced
 * part, then either masks it or decodes it and adds the ACK name; its hex line is built from that
 * decoded text. The cut note needs the uncut answer, as a shortened one yields no note.
 */
#include "FrameTrace.h"

#include <QRegularExpression>

#include "LineLimits.h"
#include "base/Clock.h"

namespace frametrace {

QString timeLine(const QDateTime &time, int microseconds)
{
    return QStringLiteral("[%1.%2]")
        .arg(time.toString(QStringLiteral("hh:mm.ss")))
        .arg(microseconds, 6, 10, QLatin1Char('0'));
}

QString timeLineNow()
{
    // One clock reading feeds both parts, so second and fraction agree: 5001234 gives second 5 and
    // prints 05.001234.
    const qint64 sinceEpoch = wallclock::nowMicroseconds();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(sinceEpoch / 1000);
    return timeLine(local, static_cast<int>(sinceEpoch % 1000000));
}

QString getFrameDetail(const ConfigEntry &entry, const QByteArray &payload, BusVariant variant)
{
    if (entry.id != CFGMGR_FRAME_CMD_GET_FRAME.id || payload.isEmpty())
        return QString();
    // Plain char may be signed: 0x80 must become id 128, not -128.
    const int blockId = static_cast<quint8>(payload.at(0));
    const auto block = findCfgEntry(blockId, variant);
    if (!block)
        return QString();
    return QStringLiteral(" - ") + (block->name.isEmpty() ? QStringLiteral("#%1").arg(blockId) : block->name);
}

QString withAckNote(const QString &text, BusVariant variant)
{
    // Takes at most two digits: ACK123 is looked up as 12.
    static const QRegularExpression ack(QStringLiteral("ACK(\\d{1,2})"));
    const QRegularExpressionMatch match = ack.match(text);
    if (!match.hasMatch())
        return text;
    const auto entry = findCfgEntry(match.captured(1).toInt(), variant);
    return entry ? text + QStringLiteral(" (") + entry->name + QLatin1Char(')') : text;
}

bool isMaskedExchange(const ConfigEntry &entry) { return entry.id == CFGMGR_FRAME_CMD_IDS.id; }

QString masked(const QByteArray &answer) { return QStringLiteral("**").repeated(answer.size()); }

// Encodes characters, not the received bytes: 0x80, decoded to "80", shows as 3830.
QString hexOfText(const QString &text)
{
    QString hex;
    hex.reserve(text.size() * 2);
    for (QChar c : text)
        hex.append(QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper());
    return hex;
}

QByteArray tracedPart(const QByteArray &answer) { return answer.left(linelimits::TRACED_BYTES); }

QString cutNote(const QByteArray &answer)
{
    const int more = answer.size() - linelimits::TRACED_BYTES;
    return more > 0 ? QStringLiteral(" ... (%1 more bytes)").arg(more) : QString();
}

} // namespace frametrace
