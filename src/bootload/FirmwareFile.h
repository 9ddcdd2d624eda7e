#pragma once

#include "base/Result.h"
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

// The question before a forced flash; unlike a refusal it has a title of its own.
struct FirmwareQuestion {
    UiText title;
    UiText text;
    UiText informativeText;
};

struct FirmwareCheck {
    enum class Verdict {
        NotLoaded,   // empty file: logLine only, nothing shown
        Refused,     // `refusal` in an error box, nothing flashed
        Flash,       // flash `firmware`
        AskToForce,  // trailer differs from the converter's value, or that value could not be
                     // read: ask `question` (log `logLine` before); flash `firmware` only
                     // on forceFlashButtonText(), otherwise log "Canceled!"
    };
    Verdict verdict = Verdict::NotLoaded;
    QByteArray firmware;
    Failure refusal;
    FirmwareQuestion question;
    QString logLine;
};

// What the tool knows of the converter's compatibility value.
struct ConverterCompat {
    std::optional<quint32> value;  // as last loaded; none or 0 when it could not be read
    bool bootloaderOnly = false;   // the converter runs only its bootloader, which tells no value
};

// A file too short to hold one page of firmware besides its trailer is
// refused, whatever the converter. With the converter's value known, the
// trailer is checked and cut off. A converter in its bootloader without a
// known value gets the whole file, trailer included. A running converter
// whose value could not be read gets a question (AskToForce): unreadable is
// not a match; the trailer is cut off. A firmware larger than the flash is
// refused before anything is sent.
FirmwareCheck checkFirmwareFile(const QByteArray &file, const ConverterCompat &converter);

} // namespace bootload
