/*
 * Checks, pads and formats hexadecimal fields and computes the M-Bus checksum and the Modbus CRC
 * for request frames. Fields should pass isHex() before they reach the checksum, which cannot
 * report bad text.
 */
#include "RequestBuilder.h"

#include "base/RunLog.h"

#include <QRegularExpression>

#include <algorithm>

namespace RequestBuilder {

namespace {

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

QString _pad(const QString &field, int width)
{
    // Pads but never cuts: "a" at width 2 becomes "0A", while a longer field keeps all its digits.
    return field.toUpper().rightJustified(width, QLatin1Char('0'));
}

UiText notHexStatus(const QString &fieldName, const QString &text)
{
    print("Not a hexadecimal number in ", fieldName, ": ", text);
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Please, enter only hexadecimal numbers!"));
}

QString mbusChecksum(const QString &cField, const QString &aField)
{
    // Only the low byte of the sum counts: 53 + FE = 151 in hex gives "51". Text that does not
    // parse adds 0.
    return hexDigits((cField.toUInt(nullptr, 16) + aField.toUInt(nullptr, 16)) % 256, 2);
}

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The lowest bit must be saved before the shift drops it, as it decides whether the
            // polynomial is applied.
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
    // Low byte first, the order Modbus sends it in: 0x1234 becomes "3412".
    return hexDigits(crc & 0xFFU, 2) + hexDigits(crc >> 8, 2);
}

QString functionCode(const QString &itemText)
{
    static const QRegularExpression code(QStringLiteral("^0x(\\d+)"));
    // An item that does not start with "0x" and a digit gives an empty string.
    return code.match(itemText).captured(1);
}

} // namespace RequestBuilder
