#pragma once

#include "base/UiText.h"

#include <QString>

#include <optional>

// Rules of the LoRa radio panel: the radiated-power check, the check of a
// DEVADDR being typed, and the "lora-query" command lines.

// The radiated-power limit of ETSI EN 300 220, in dBm.
constexpr int MAX_RADIATED_POWER_DBM = 14;

// The verdict label's rich text for the transmit power's text (its number is
// what stands before the first blank), the antenna gain and the losses.
// Nothing when the power text does not start with a whole number: the label
// then keeps its text.
std::optional<UiText> complianceVerdict(const QString &powerText, int antennaGainDbi, int lossesDb);
// For settings above the limit, which ones add up to how much: rich text of
// two lines to stand under the verdict. Nothing when they comply or the
// power text names no number.
std::optional<UiText> complianceProblem(const QString &powerText, int antennaGainDbi, int lossesDb);

constexpr int DEVADDR_DIGITS = 8;

// The status for a DEVADDR being typed (blanks of the input mask are not
// counted): "DEVADDR has to be 8 bytes long." for 1 to 7 digits, and Save To
// Device must stay disabled; nothing when it is empty (DEVADDR unchanged) or complete.
std::optional<UiText> devAddrProblem(const QString &text);

// The identity fields of the Device info tab, as they stand.
struct LoraIdentityTexts {
    QString devAddr;
    QString devEui;
    QString nwsKey;
    QString appsKey;
};

// A command for the clipboard, and its information message.
struct LoraQueryCopy {
    QString command;          // for the clipboard, keys in full
    UiText message;           // "Copied to clipboard!"
    QString informativeText;  // the command in double quotes, keys in full
    QString logInfoText;      // the same with every hex digit of the keys as "*"
};

// "lora-query -a <DEVADDR> A <application key> <DEVEUI> <NWSKEY> <APPSKEY> ", trailing blank included.
LoraQueryCopy loraQueryAdd(const LoraIdentityTexts &ids, const QString &applicationKey);
// "lora-query -d <DEVADDR>".
LoraQueryCopy loraQueryDelete(const QString &devAddr);
