#pragma once

#include "base/UiText.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What a firmware file picked by the user leads to, decided from its bytes
// alone. A file ends in a 4-byte trailer, the compatibility value of the
// hardware it is built for (least significant byte first).
namespace bootload {

// The button of the "Not compatible!" question that flashes anyway; not translated.
QString forceFlashButtonText();

struct FirmwareMessage {
    UiText title;
    UiText text;
    UiText informativeText;
};

struct FirmwareCheck {
    enum class Verdict {
        NotLoaded,   // empty file: logLine only, nothing shown
        Refused,     // message's text and informative text in an error box, nothing flashed
        Flash,       // flash `firmware`
        AskToForce,  // trailer differs from the converter's value: ask with `message` (log
                     // `logLine` before); flash `firmware` only on forceFlashButtonText(),
                     // otherwise log "Canceled!"
    };
    Verdict verdict = Verdict::NotLoaded;
    QByteArray firmware;
    FirmwareMessage message;
    QString logLine;
};

// compat: the converter's compatibility value as last loaded; none or 0 when
// unknown, and then the whole file, trailer included, is the firmware. With
// a known value the trailer is checked and cut off; a file without any
// firmware besides a trailer is refused. A firmware larger than the flash is
// refused before anything is sent (without a known value the last 4 bytes
// may be that trailer and do not count).
FirmwareCheck checkFirmwareFile(const QByteArray &file, std::optional<quint32> compat);

// "['MBUS', 'LoRaWAN']", "[]" when no bit is set.
QString compatListText(quint32 value);

} // namespace bootload
