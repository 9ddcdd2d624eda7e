#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class SerialLine;

// Writing firmware through the converter's bootloader. The caller holds the
// bus lock for the whole run. A command's failure is the sentinel -1; a
// failure of the line itself (an unplugged adapter) also gives -1 and sets
// lineFailure to the line's error text, after which nothing more is sent.
namespace bootload {

// Either may be empty.
struct FlashCallbacks {
    std::function<void(int)> progress;            // percent
    std::function<void(const QString &)> console;  // one console line, for standard output
};

// The restart sequence, then a pause; nothing is read.
void resetDevice(SerialLine &line, QString *lineFailure);

// 0 when the bootloader answered exactly 0xAA 0xAA within 6 attempts; -1
// after 6 wrong answers, at once when no byte came within 5 s, or when the
// operation was stopped during the wait.
int erasePage(SerialLine &line, int page, QString *lineFailure);
int programPage(SerialLine &line, int page, const QByteArray &firmware, QString *lineFailure);

// Restarts into the bootloader, erases and programs pages 1 to 121 and then
// page 0 (so that an interrupted flash leaves no half firmware that could
// start), restarts again. 0 when every command succeeded, -1 otherwise. The
// first command that fails ends the run: a bootloader that used up a
// command's attempts, or stayed silent, is not asked for the next page. A
// failed line or a stop request also ends the run at once. enteredBootloader
// tells whether the restart into the bootloader went out: after a failure
// the converter then sits in its bootloader without valid firmware.
int sendFirmware(const QByteArray &firmware, SerialLine &line, const FlashCallbacks &callbacks,
                 QString *lineFailure, bool *enteredBootloader);

} // namespace bootload
