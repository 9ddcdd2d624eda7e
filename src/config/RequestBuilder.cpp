/*
 * Checks hexadecimal field texts, computes the M-Bus and Modbus checksums, and builds Modbus
 * requests or reads them back. The conversions from text do not report a bad digit, so isHex has
 * to be asked first. requestProblem judges a request by its numbers, while modbusFrame encodes
 * whatever it is given without asking for that verdict. parseModbusFrame rebuilds the frame
 * through modbusFrame, so both directions share one byte layout and one CRC.
 */
#include "RequestBuilder.h"

#include "base/RunLog.h"

#include <QRegularExpression>

#include <algorithm>

namespace RequestBuilder {

namespace {

// The width is a minimum, not a limit: 125 at width 1 gives "7D", and 5 at width 2 gives "05".
QString hexDigits(uint value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool isHex(const QString &text)
{
    // Checked by hand because the platform's base-16 parsing also takes "0x", signs and blanks.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

// rightJustified cuts only when a third argument asks for it, so "abc" at width 2 comes back whole
// as "ABC".
QString _pad(const QString &field, int width)
{
    return field.toUpper().rightJustified(width, QLatin1Char('0'));
}

UiText notHexStatus(const QString &fieldName, const QString &text)
{
    print("Not a hexadecimal number in ", fieldName, ": ", text);
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Please, enter only hexadecimal numbers!"));
}

QString decimalHint(const QString &hexText)
{
    if (!isHex(hexText))
        return QString();
    return QStringLiteral("= %1").arg(hexText.toULongLong(nullptr, 16));
}

QString mbusChecksum(const QString &cField, const QString &aField)
{
    // The sum is cut to one byte: "5B" and "FE" give 91 + 254 = 345, and 345 modulo 256 is 89, so
    // "59". A text that does not convert counts as 0.
    return hexDigits((cField.toUInt(nullptr, 16) + aField.toUInt(nullptr, 16)) % 256, 2);
}

quint16 crc16(const QByteArray &bytes)
{
    // The start value is also the result for empty input.
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        // Plain char may be signed; without the cast a byte from 0x80 up would be sign-extended
        // and flip the high half of the CRC too.
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The lowest bit has to be kept before the shift drops it. For a first byte 0x01 the
            // CRC is 0xFFFE: the first round only shifts, to 0x7FFF, and the second shifts a 1 out
            // and gives 0x3FFF ^ 0xA001 = 0x9FFE.
            const bool carry = crc & 1U;
            crc >>= 1;
            if (carry)
                crc ^= 0xA001;
        }
    }
    return crc;
}

QString crcDigits(quint16 crc)
{
    // A CRC of 0x0A84 becomes "840A", the same byte order modbusFrame appends.
    return hexDigits(crc & 0xFFU, 2) + hexDigits(crc >> 8, 2);
}

QString functionCode(const QString &itemText)
{
    // Only decimal digits are captured, which is enough for codes 01 to 06. A text that does not
    // start with "0x" and a digit gives an empty string.
    static const QRegularExpression code(QStringLiteral("^0x(\\d+)"));
    return code.match(itemText).captured(1);
}

namespace {

// Modbus Application Protocol V1.1b3: a response carries at most 250 data
// bytes, so 2000 bits or 125 registers per read; slave addresses 248 to 255
// are reserved.
constexpr uint MAX_BITS = 2000;
constexpr uint MAX_REGISTERS = 125;
constexpr uint MAX_SLAVE = 247;

// Relies on the four read codes being consecutive, 1 to 4.
bool isRead(uint function)
{
    return function >= READ_COILS && function <= READ_INPUT_REGISTERS;
}

UiText tooMany(uint function, uint limit)
{
    // The limit is shown in both bases, as "0x7D (125)!" or "0x7D0 (2000)!".
    return valueLabel(function) + QStringLiteral(" ") + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "can be max"))
        + QStringLiteral(" 0x%1 (%2)!").arg(hexDigits(limit, 1)).arg(limit);
}

} // namespace

UiText valueLabel(uint function)
{
    switch (function) {
    case READ_COILS:
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Num of coils"));
    case READ_INPUTS:
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Num of inputs"));
    case WRITE_SINGLE_COIL:
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Coil state"));
    case WRITE_SINGLE_REGISTER:
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Value to write"));
    // Serves both register reads, and also a code that none of the cases names.
    default:
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Num of registers"));
    }
}

std::optional<UiText> slaveProblem(uint function, uint slave)
{
    // Slave 0 is refused for reads only; the writes 05 and 06 may be broadcast.
    if (slave == 0 && isRead(function))
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                            "Slave ID 0 is the broadcast address: no slave answers a read sent to it"))
            + QStringLiteral("!");
    if (slave > MAX_SLAVE)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Slave IDs 0xF8 to 0xFF (248 to 255) are reserved"))
            + QStringLiteral("!");
    return std::nullopt;
}

std::optional<UiText> valueProblem(uint function, uint value)
{
    if (function == WRITE_SINGLE_COIL) {
        if (value == COIL_OFF || value == COIL_ON)
            return std::nullopt;
        return valueLabel(function) + QStringLiteral(" ")
            + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "must be 0x0000 (Off) or 0xFF00 (On)")) + QStringLiteral("!");
    }
    // Function 06 accepts every value here; modbusFrame later keeps its low 16 bits.
    if (!isRead(function))
        return std::nullopt;
    if (value == 0)
        return valueLabel(function) + QStringLiteral(" ")
            + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "must be at least")) + QStringLiteral(" 1!");
    // Only codes 1 to 4 get this far, so the comparison splits them into bit reads (1 and 2) and
    // register reads (3 and 4).
    const uint limit = function <= READ_INPUTS ? MAX_BITS : MAX_REGISTERS;
    if (value > limit)
        return tooMany(function, limit);
    return std::nullopt;
}

std::optional<UiText> requestProblem(const ModbusRequest &request)
{
    if (std::optional<UiText> problem = slaveProblem(request.function, request.slave))
        return problem;
    return valueProblem(request.function, request.value);
}

QByteArray modbusFrame(const ModbusRequest &request)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(request.slave & 0xFFU));
    bytes.append(static_cast<char>(request.function & 0xFFU));
    // Both fields go high byte first: 0x1234 is sent as 12 34. Bits above the sixteenth are
    // dropped.
    for (const uint field : {request.address, request.value}) {
        bytes.append(static_cast<char>((field >> 8) & 0xFFU));
        bytes.append(static_cast<char>(field & 0xFFU));
    }
    // Must be taken while the array holds just the six bytes before the CRC. Unlike the fields
    // above, the CRC itself goes low byte first.
    const quint16 crc = crc16(bytes);
    bytes.append(static_cast<char>(crc & 0xFFU));
    bytes.append(static_cast<char>(crc >> 8));
    return bytes;
}

std::optional<ModbusRequest> parseModbusFrame(const QByteArray &bytes)
{
    constexpr int LENGTH = 8;
    if (bytes.size() != LENGTH)
        return std::nullopt;
    // The step through quint8 keeps a byte such as 0xFF at 255 where char is signed.
    const auto byte = [&bytes](int i) { return static_cast<uint>(static_cast<quint8>(bytes.at(i))); };
    const ModbusRequest request{byte(0), byte(1), byte(2) << 8 | byte(3), byte(4) << 8 | byte(5)};
    // The four fields were read from bytes and encode back to the same six, so the comparison can
    // differ only in the CRC. The limits of requestProblem are not applied: a read of 0 registers
    // with a valid CRC is still returned.
    if (request.function < READ_COILS || request.function > WRITE_SINGLE_REGISTER
        || modbusFrame(request) != bytes)
        return std::nullopt;
    return request;
}

} // namespace RequestBuilder
