/*
 * Recognises M-Bus and Modbus RTU frames by their bytes, to find a request that was made for the
 * other bus. firstRequestOfOtherBus turns each text into bytes with parseRequestBody and lets
 * classifyRequest mark the frame forms that fit. The forms are tested independently, so one
 * request can fit both buses, and such a request is not reported.
 */
#include "RequestBus.h"

#include "RequestBuilder.h"
#include "TableRecords.h"

namespace {

constexpr char MBUS_SHORT_START = 0x10;
constexpr char MBUS_LONG_START = 0x68;
constexpr char MBUS_STOP = 0x16;
constexpr int MODBUS_MIN_BYTES = 4;  // address, function, CRC

quint8 byteAt(const QByteArray &bytes, int index) { return static_cast<quint8>(bytes.at(index)); }

// Adds the bytes without sign and keeps the low eight bits, as the M-Bus checksum requires. The
// caller must make sure the range lies inside the array.
quint8 sum(const QByteArray &bytes, int from, int count)
{
    unsigned total = 0;
    for (int i = from; i < from + count; ++i)
        total += byteAt(bytes, i);
    return static_cast<quint8>(total);
}

} // namespace

RequestFrame classifyRequest(const QByteArray &bytes)
{
    RequestFrame frame;
    const int size = bytes.size();
    // The shape alone decides; a wrong checksum only leaves mbusChecksumOk false. In 10 5B FE 59
    // 16 the sum 0x5B + 0xFE ends in 0x59, so the checksum matches.
    if (size == 5 && bytes.at(0) == MBUS_SHORT_START && bytes.at(4) == MBUS_STOP) {
        frame.mbusShort = true;
        frame.mbusChecksumOk = sum(bytes, 1, 2) == byteAt(bytes, 3);
    }
    // The size test comes first because the later ones read up to index 3. The 6 extra bytes are
    // the four of the header, the checksum and the stop byte, so L = 3 needs 9 bytes in all.
    if (size >= 6 && bytes.at(0) == MBUS_LONG_START && bytes.at(3) == MBUS_LONG_START && bytes.at(1) == bytes.at(2)
        && size == byteAt(bytes, 1) + 6 && bytes.at(size - 1) == MBUS_STOP) {
        frame.mbusLong = true;
        frame.mbusChecksumOk = sum(bytes, 4, byteAt(bytes, 1)) == byteAt(bytes, size - 2);
    }
    if (size >= MODBUS_MIN_BYTES) {
        // The CRC covers everything but the last two bytes, which hold it low byte first.
        const quint16 crc = RequestBuilder::crc16(bytes.left(size - 2));
        frame.modbusRtu = byteAt(bytes, size - 2) == (crc & 0xFF) && byteAt(bytes, size - 1) == (crc >> 8);
    }
    return frame;
}

std::optional<RequestBusMismatch> firstRequestOfOtherBus(const QStringList &requests, BusVariant bus)
{
    for (int number = 0; number < requests.size(); ++number) {
        const Result<QByteArray> bytes = parseRequestBody(requests.at(number));
        // A skipped text still counts, so the reported number stays the request's place in the
        // table.
        if (!bytes)
            continue;
        const RequestFrame frame = classifyRequest(*bytes);
        // The checksum is not consulted: a frame of M-Bus shape with a wrong checksum still counts
        // as M-Bus.
        const bool mbus = frame.mbusShort || frame.mbusLong;
        const QString hex = QString::fromLatin1(bytes->toHex(' ').toUpper());
        if (bus == BusVariant::Mbus && frame.modbusRtu && !mbus)
            return RequestBusMismatch{
                number, UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request %1 (%2) is a Modbus RTU frame (its CRC-16 "
                                                                   "is valid), not an M-Bus frame for this M-Bus "
                                                                   "converter"))
                            .arg(number)
                            .arg(hex)};
        if (bus == BusVariant::Rs485 && mbus && !frame.modbusRtu)
            return RequestBusMismatch{
                number, UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request %1 (%2) is an M-Bus frame, not a Modbus "
                                                                   "RTU frame (its CRC-16 does not match) for this "
                                                                   "RS485 converter"))
                            .arg(number)
                            .arg(hex)};
    }
    return std::nullopt;
}
