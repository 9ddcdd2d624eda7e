/*
 * Converts the meter bus settings between what the controls show and a 10-byte block: baud rate in
 * bytes 0 to 3, parity in 4, stop bits in 5, timeout in 6 and 7, retries in 8, data bits in 9.
 * Encoding refuses texts that are not whole numbers. Decoding handles each field by itself and
 * brings stored values back to something the controls can show.
 */
#include "ConnectionRecord.h"

#include "ByteFields.h"
#include "ItemIndex.h"
#include "TextRules.h"

#include <QtGlobal>

// The order of the items matters: parity is stored as a position, and stop and data bits are
// looked up by position when read back.
const QStringList BAUD_RATE_ITEMS{"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "115200"};
const QStringList PARITY_ITEMS{"None", "Odd", "Even"};
const QStringList STOP_BITS_ITEMS{"1", "2"};
const QStringList DATA_BITS_ITEMS{"7", "8"};

namespace {

Failure notWhole(const UiText &field)
{
    return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Invalid connection settings")), field);
}

} // namespace

Result<QByteArray> encodeConnection(const ConnectionSettings &settings)
{
    const std::optional<qint64> baud = parseDecimal(settings.baudText);
    const std::optional<qint64> stopBits = parseDecimal(settings.stopBitsText);
    const std::optional<qint64> dataBits = parseDecimal(settings.dataBitsText);
    if (!baud)
        return notWhole(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The baud rate is not a whole number: \"%1\""))
                            .arg(settings.baudText));
    if (!stopBits)
        return notWhole(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The stop bits are not a whole number: \"%1\""))
                            .arg(settings.stopBitsText));
    if (!dataBits)
        return notWhole(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The data bits are not a whole number: \"%1\""))
                            .arg(settings.dataBitsText));
    // 9600 baud, None, 1 stop bit, 3000 ms, 3 retries and 8 data bits give 80 25 00 00 00 01 B8 0B
    // 03 08. A parity index of -1 is stored as 0xFF, which decodes to -1 again.
    return littleEndian(*baud, 4) + lowByte(settings.parityIndex) + lowByte(*stopBits)
           + littleEndian(settings.timeoutMs, 2) + lowByte(settings.retries) + lowByte(*dataBits);
}

ConnectionSettings decodeConnection(const QByteArray &bytes, ConnectionSettings shown)
{
    if (const std::optional<quint32> baud = unsignedField(bytes, 0, 4)) {
        const QString text = QString::number(*baud);
        // A rate that is not in the list is shown as 300.
        shown.baudText = BAUD_RATE_ITEMS.contains(text) ? text : BAUD_RATE_ITEMS.first();
    }
    if (const std::optional<quint32> parity = unsignedField(bytes, 4, 1))
        shown.parityIndex = itemIndexOrNone(PARITY_ITEMS, *parity);
    // Stop and data bits are stored as numbers but read back by item position.
    if (const std::optional<quint32> stopBits = unsignedField(bytes, 5, 1))
        shown.stopBitsText = STOP_BITS_ITEMS.value(static_cast<int>(*stopBits) - 1);
    // Read as signed, so FF FF is -1 and is raised to 500 ms.
    if (const std::optional<qint16> timeout = signedField16(bytes, 6))
        shown.timeoutMs = qBound(TIMEOUT_MIN_MS, static_cast<int>(*timeout), TIMEOUT_MAX_MS);
    if (const std::optional<quint32> retries = unsignedField(bytes, 8, 1))
        shown.retries = qBound(RETRIES_MIN, static_cast<int>(*retries), RETRIES_MAX);
    // A stored 8 is position 1, "8"; a number outside the list gives an empty text, no selection.
    if (const std::optional<quint32> dataBits = unsignedField(bytes, 9, 1))
        shown.dataBitsText = DATA_BITS_ITEMS.value(static_cast<int>(*dataBits) - 7);
    return shown;
}
