/*
 * Computes check bytes and finds frames in a receive buffer that may begin with noise or end
 * within a frame. After dropUntilFrame the buffer is either empty or passes startsFrame.
 */
#include "Protocol.h"

namespace sim::protocol {

namespace {
const QByteArray Magic = QByteArrayLiteral("CONFIG");
}

quint8 byteSum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += static_cast<quint8>(byte);
    return static_cast<quint8>(sum & 0xFF);
}

QByteArray checksummed(const QByteArray &data)
{
    // For 01 02 the sum is 03 and the complement FC, so 01 02 03 FC results.
    const quint8 sum = byteSum(data);
    return data + QByteArray(1, static_cast<char>(sum)) + QByteArray(1, static_cast<char>(sum ^ 0xFF));
}

QByteArray ack(quint8 id)
{
    return QByteArrayLiteral("ACK") + QByteArray::number(id);
}

bool startsFrame(const QByteArray &buffer)
{
    // A short buffer is compared whole, so "CON" passes; an empty one would pass too without the
    // first test.
    return !buffer.isEmpty() && Magic.startsWith(buffer.left(Magic.size()));
}

void dropUntilFrame(QByteArray &buffer)
{
    const int at = buffer.indexOf(Magic);
    if (at >= 0) {
        buffer.remove(0, at);
        return;
    }
    // Keep the longest tail that may still grow into "CONFIG".
    for (int keep = qMin(buffer.size(), Magic.size() - 1); keep > 0; --keep) {
        // "xxCON" is tried with 5, 4 and then 3 bytes, where "CON" matches and stays.
        if (Magic.startsWith(buffer.right(keep))) {
            buffer = buffer.right(keep);
            return;
        }
    }
    buffer.clear();
}

quint8 frameId(const QByteArray &frame)
{
    return static_cast<quint8>(frame.at(IdPosition));
}

} // namespace sim::protocol
