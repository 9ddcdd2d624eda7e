/*
 * Converts the NB-IoT settings between the controls' texts and the 8-byte block: address in bytes
 * 0 to 3, port low byte first in 4 and 5, protocol index in 6, and a zero in 7 that decoding does
 * not look at. Encoding checks the address before the port and returns the first refusal, while
 * decoding refuses nothing and fills in the fields that arrived. Both directions must keep the
 * same offsets.
 */
#include "NbiotRecord.h"

#include "ByteFields.h"
#include "ItemIndex.h"
#include "TextRules.h"


const QStringList NBIOT_PROTOCOL_ITEMS{"UDP", "TCP"};

namespace {

constexpr int IPV4_PARTS = 4;

Failure addressRefusal(const UiText &why)
{
    return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Invalid NB-IoT server address")), why);
}

// Empty parts count as 0, and an address of fewer than four parts as 0.0.0.0.
Result<QByteArray> encodeAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < IPV4_PARTS)
        return QByteArray(IPV4_PARTS, '\0');
    QByteArray bytes;
    for (const QString &part : parts.mid(0, IPV4_PARTS)) {
        if (!part.isEmpty() && !isNumbers(part))
            return addressRefusal(
                UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "IP address part %1 is not a number")).arg(part));
        // toLongLong() clears this flag when a long run of digits overflows, so the part is
        // refused instead of passing as the 0 it returns.
        bool fits = true;
        const qint64 value = part.isEmpty() ? 0 : part.toLongLong(&fits);
        if (!fits || value > 255)
            return addressRefusal(
                UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "IP address part %1 is above 255")).arg(part));
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

} // namespace

Result<QByteArray> encodeNbiot(const NbiotSettings &settings)
{
    const Result<QByteArray> address = encodeAddress(settings.ipText);
    if (!address)
        return address;
    const std::optional<qint64> port = settings.portText.isEmpty() ? 0 : parseDecimal(settings.portText);
    const UiText portRefusal = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Invalid NB-IoT server port"));
    if (!port)
        return Failure::refused(portRefusal,
                                UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The port is not a whole number: \"%1\""))
                                    .arg(settings.portText));
    // Two bytes on the converter: a larger number would be written cut.
    if (*port < 0 || *port > MAX_NBIOT_PORT)
        return Failure::refused(portRefusal,
                                UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The port %1 is outside 0 to 65535"))
                                    .arg(settings.portText));
    // Port 502 is 0x01F6 and goes out as F6 01.
    return *address + littleEndian(*port, 2) + lowByte(settings.protocolIndex) + '\0';
}

NbiotSettings decodeNbiot(const QByteArray &bytes, NbiotSettings shown)
{
    if (bytes.size() >= IPV4_PARTS) {
        // The cast to quint8 matters where char is signed: 192 is held as -64 there and would be
        // shown so.
        QStringList parts;
        for (int n = 0; n < IPV4_PARTS; ++n)
            parts << QString::number(static_cast<quint8>(bytes.at(n)));
        shown.ipText = parts.join(QLatin1Char('.'));
    }
    if (const std::optional<quint32> port = unsignedField(bytes, 4, 2))
        shown.portText = QString::number(*port);
    if (const std::optional<quint32> protocol = unsignedField(bytes, 6, 1))
        shown.protocolIndex = itemIndexOrNone(NBIOT_PROTOCOL_ITEMS, *protocol);
    return shown;
}
