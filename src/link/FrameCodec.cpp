/*
 * Builds fixed-length CONFIG frames, checks answers and turns bytes into text. For a checksummed
 * frame the caller appends frameChecksum to the payload before buildFrame pads it, as renderFrame
 * does in one go. Answers carry two check bytes at their end instead, and their sum leaves out the
 * frame id.
 */
#include "FrameCodec.h"

namespace {
const QByteArray FRAME_HEADER = QByteArrayLiteral("CONFIG");

int byteSum(const QByteArray &bytes, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<quint8>(bytes.at(i));
    return sum;
}
} // namespace

quint8 frameChecksum(int id, const QByteArray &payload)
{
    // For id 20 and payload E9 07 the sum is 233 + 7 + 20 = 260, which leaves 0x04.
    return static_cast<quint8>((byteSum(payload, payload.size()) + id) & 0xFF);
}

QByteArray buildFrame(int id, const QByteArray &payload)
{
    QByteArray frame = FRAME_HEADER;
    frame.append(static_cast<char>(id & 0xFF));
    frame.append(payload);
    if (frame.size() < FRAME_LENGTH)
        frame.append(FRAME_LENGTH - frame.size(), static_cast<char>(0xFF));
    // Every caller stays within 44 payload bytes; never put more than one frame on the line.
    Q_ASSERT(frame.size() == FRAME_LENGTH);
    // Where Q_ASSERT is compiled out, this alone holds the frame to its length, and an overlong
    // payload loses its tail.
    frame.truncate(FRAME_LENGTH);
    return frame;
}

QString renderFrame(const ConfigEntry &entry, const QByteArray &payload)
{
    QByteArray withChecksum = payload;
    withChecksum.append(static_cast<char>(frameChecksum(entry.id, payload)));
    return hexBytes(buildFrame(entry.id, withChecksum));
}

QString decodeAnswer(const QByteArray &answer)
{
    QString text;
    text.reserve(answer.size());
    // The text cannot be turned back into bytes: the single byte 0x80 and the two characters "80"
    // both give "80".
    for (char c : answer) {
        const auto byte = static_cast<quint8>(c);
        if (byte < 0x80)
            text.append(QChar(byte));
        else
            text.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    }
    return text;
}

QString hexBytes(const QByteArray &bytes, const QString &separator)
{
    QString text;
    text.reserve(bytes.size() * (2 + separator.size()));
    for (char c : bytes) {
        text.append(QStringLiteral("%1").arg(static_cast<quint8>(c), 2, 16, QLatin1Char('0')).toUpper());
        text.append(separator);
    }
    return text;
}

bool checksumedSumValid(const QByteArray &answer)
{
    // Guards the index below against a negative value. An answer of just 00 FF passes both checks,
    // with no data.
    if (answer.size() < 2)
        return false;
    const int dataSize = answer.size() - 2;
    return static_cast<quint8>(answer.at(dataSize)) == (byteSum(answer, dataSize) & 0xFF);
}

bool checksumedAnswerValid(const QByteArray &answer)
{
    // Data 01 02 needs the check bytes 03 FC, as 03 ^ FC is FF. The sum check comes first because
    // it also ensures the two bytes exist.
    return checksumedSumValid(answer)
           && ((static_cast<quint8>(answer.at(answer.size() - 2)) ^ static_cast<quint8>(answer.back())) == 0xFF);
}

QByteArray timeAndDatePayload(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    QByteArray payload;
    // The order of the fields is the order on the wire. Year 2024 (0x07E8) becomes E8 07, and the
    // six fields make 12 bytes.
    for (int field : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}) {
        payload.append(static_cast<char>(getByte(static_cast<std::uint64_t>(field), 0)));
        payload.append(static_cast<char>(getByte(static_cast<std::uint64_t>(field), 1)));
    }
    return payload;
}
