#pragma once

#include "FrameCatalogue.h"
#include "base/UiText.h"

#include <QString>

#include <optional>

class ConverterSession;

// What the mode word of a ping answer says about the converter.
struct ConverterMode {
    QString word;
    bool isBoot = false;      // only its bootloader runs: no valid firmware
    bool useOnlyLua = false;  // S0, DALI, WMBUS: no meter bus, the script does everything
    // The catalogue variant its bus needs; none keeps the current one.
    std::optional<BusVariant> busVariant;
};

// One of BOOT, MBUS, RS485, S0, DALI, WMBUS; nothing for any other word.
std::optional<ConverterMode> converterModeOf(const QString &word);

// Records a connected converter's mode in its session: useOnlyLua and the
// bus variant. A converter in BOOT changes neither.
void applyConverterMode(ConverterSession &session, const ConverterMode &mode);

// The status that tells the user which converter answered: "MBUS connected",
// "RS485 (NB IoT) connected", or for BOOT that it has no valid firmware.
UiText connectedStatus(const ConverterMode &mode, bool nbiot);
