/*
 * Converts the LoRa control values to the 4-byte block and back, one byte each for confirmation,
 * ADR, data rate and power, in that order. The first three bytes are positions in the item lists,
 * whereas power is stored as its number of dBm. Encoding and decoding must keep the same byte
 * positions.
 */
#include "LoraRecord.h"

#include "ByteFields.h"
#include "ItemIndex.h"
#include "TextRules.h"

#include <optional>

// The position of an item is the value stored on the converter, so reordering or inserting items
// changes the meaning of blocks already written.
const QStringList LORA_CONFIRMED_ITEMS{"No", "Yes"};
const QStringList LORA_ADR_ITEMS{"Disabled", "Enabled"};
// LoRaWAN data rates DR0 to DR6 of the European 868 MHz band.
const QStringList LORA_DATA_RATE_ITEMS{"SF12/125KHz", "SF11/125KHz", "SF10/125KHz", "SF9/125KHz",
                                       "SF8/125KHz",  "SF7/125KHz",  "SF7/250KHz"};
const QStringList LORA_POWER_ITEMS{"14 dBm", "12 dBm", "10 dBm", "8 dBm", "6 dBm", "4 dBm", "2 dBm", "0 dBm"};

namespace {

// The power box is editable: only a leading number counts, anything else is 0 dBm.
int powerFromText(const QString &text)
{
    const QString number = text.section(QLatin1Char(' '), 0, 0);
    // toInt() gives 0 for a number too large for int, so that ends as 0 dBm too.
    return isNumbers(number) ? number.toInt() : 0;
}

} // namespace

QByteArray encodeLora(const LoraSettings &settings)
{
    return QByteArray() + lowByte(settings.confirmedIndex) + lowByte(settings.adrIndex)
           + lowByte(settings.dataRateIndex) + lowByte(powerFromText(settings.powerText));
}

LoraSettings decodeLora(const QByteArray &bytes, LoraSettings shown)
{
    // Fields are read independently: a block of two bytes sets confirmation and ADR and leaves the
    // other two as shown.
    if (const std::optional<quint32> confirmed = unsignedField(bytes, 0, 1))
        shown.confirmedIndex = itemIndexOrNone(LORA_CONFIRMED_ITEMS, *confirmed);
    if (const std::optional<quint32> adr = unsignedField(bytes, 1, 1))
        shown.adrIndex = itemIndexOrNone(LORA_ADR_ITEMS, *adr);
    if (const std::optional<quint32> dataRate = unsignedField(bytes, 2, 1))
        shown.dataRateIndex = itemIndexOrNone(LORA_DATA_RATE_ITEMS, *dataRate);
    if (const std::optional<quint32> power = unsignedField(bytes, 3, 1)) {
        // Clearing the lowest bit rounds down to even: 13 becomes "12 dBm". A result outside the
        // list, such as 16, falls back to the first item, "14 dBm".
        const QString text = QStringLiteral("%1 dBm").arg(*power & ~1u);
        shown.powerText = LORA_POWER_ITEMS.contains(text) ? text : LORA_POWER_ITEMS.first();
    }
    return shown;
}
