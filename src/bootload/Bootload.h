#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>

class ConverterSession;

// Writing firmware through the converter's bootloader on the session's
// serial line. The caller holds the session's bus lock for the whole run. A
// command that fails is a Failure: NoAnswer when the bootloader used up its
// attempts or stayed silent, Stopped when the operation was asked to stop
// during the wait, LineLost (its text the line's own error) when the line
// itself failed (an unplugged adapter), after which nothing more is sent.
namespace bootload {

// Either may be empty.
struct FlashCallbacks {
    std::function<void(int)> progress;            // percent
    std::function<void(const QString &)> console;  // one console line, for standard output
};

// The restart sequence, then a pause; nothing is read.
Result<void> resetDevice(ConverterSession &session);

// Done when the bootloader answered exactly 0xAA 0xAA within 6 attempts;
// NoAnswer after 6 wrong answers, or at once when no byte came within 5 s.
Result<void> erasePage(ConverterSession &session, int page);
Result<void> programPage(ConverterSession &session, int page, const QByteArray &firmware);

struct FlashEnd {
    // Done when every command succeeded.
    Result<void> flashed;
    // Whether the restart into the bootloader went out: after a failure
    // the converter then sits in its bootloader without valid firmware.
    bool enteredBootloader = false;
};
// Restarts into the bootloader, erases and programs pages 1 to 121 and then
// page 0 (so that an interrupted flash leaves no half firmware that could
// start), restarts again. The first command that fails ends the run: a
// bootloader that used up a command's attempts, or stayed silent, is not
// asked for the next page. A failed line or a stop request also ends the run
// at once.
FlashEnd sendFirmware(ConverterSession &session, const QByteArray &firmware, const FlashCallbacks &callbacks);

} // namespace bootload
