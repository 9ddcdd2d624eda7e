#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The 4-byte LoRa block.

extern const QStringList LORA_CONFIRMED_ITEMS;
extern const QStringList LORA_ADR_ITEMS;
extern const QStringList LORA_DATA_RATE_ITEMS;
extern const QStringList LORA_POWER_ITEMS;

// What the LoRa controls hold; index -1 is a box without a selection.
struct LoraSettings {
    int confirmedIndex = 0;
    int adrIndex = 0;
    int dataRateIndex = 0;
    QString powerText = QStringLiteral("14 dBm");

    bool operator==(const LoraSettings &o) const
    {
        return confirmedIndex == o.confirmedIndex && adrIndex == o.adrIndex && dataRateIndex == o.dataRateIndex
               && powerText == o.powerText;
    }
};

QByteArray encodeLora(const LoraSettings &settings);

// Power is read back rounded down to an even number of dBm. A field whose
// byte did not arrive keeps its value from `shown`.
LoraSettings decodeLora(const QByteArray &bytes, LoraSettings shown = {});
