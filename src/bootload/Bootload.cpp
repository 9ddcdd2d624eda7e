#include "Bootload.h"

#include "BootloaderCommands.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "base/StopRequest.h"
#include "link/FrameTrace.h"
#include "link/SerialLine.h"

#include <QElapsedTimer>

namespace bootload {

namespace {

constexpr double PROGRESS_PER_PAGE = 0.809;

struct CommandTiming {
    int answerPauseMs;
    int retryPauseMs;
};
constexpr CommandTiming ERASE_TIMING{timing::ERASE_ANSWER_PAUSE_MS, timing::ERASE_RETRY_PAUSE_MS};
constexpr CommandTiming PROGRAM_TIMING{timing::PROGRAM_ANSWER_PAUSE_MS, timing::PROGRAM_RETRY_PAUSE_MS};

enum class Wait { Answered, Silent, Stopped, LineFailed };

// Polls until at least one answer byte is waiting.
Wait waitForAnswer(SerialLine &line, QString *lineFailure)
{
    QElapsedTimer waited;
    waited.start();
    const int timeoutMs = timing::scaled(timing::BOOTLOADER_ANSWER_TIMEOUT_MS);
    for (;;) {
        const qint64 waiting = line.bytesWaiting(lineFailure);
        if (waiting < 0)
            return Wait::LineFailed;
        if (waiting > 0)
            return Wait::Answered;
        if (stoprequest::stopRequested())
            return Wait::Stopped;
        if (waited.elapsed() >= timeoutMs)
            return Wait::Silent;
        timing::pollPause(timing::BOOTLOADER_POLL_MS);
    }
}

// One command with up to 6 attempts; what names it goes to the run log.
int runCommand(SerialLine &line, const QByteArray &command, const CommandTiming &pauses, const QString &what,
               QString *lineFailure)
{
    for (int attempt = 1; attempt <= timing::BOOTLOADER_ATTEMPTS; ++attempt) {
        if (!line.write(command, lineFailure))
            return -1;
        timing::sleepMs(pauses.answerPauseMs);
        switch (waitForAnswer(line, lineFailure)) {
        case Wait::Answered:
            break;
        case Wait::Silent:
            print("No answer from the bootloader to ", what);
            return -1;
        case Wait::Stopped:
        case Wait::LineFailed:
            return -1;
        }
        const qint64 waiting = line.bytesWaiting(lineFailure);
        QByteArray answer;
        if (waiting < 0 || !line.read(waiting, &answer, lineFailure))
            return -1;
        if (isDoneAnswer(answer))
            return 0;
        print("Bootloader answered ", what, " with \"",
              QString::fromLatin1(frametrace::tracedPart(answer).toHex(' ').toUpper()), "\"",
              frametrace::cutNote(answer), " (attempt ", attempt, " of ", timing::BOOTLOADER_ATTEMPTS, ")");
        timing::sleepMs(pauses.retryPauseMs);
    }
    return -1;
}

QString pageName(const char *what, int page)
{
    return QStringLiteral("%1 of page %2").arg(QLatin1String(what)).arg(page);
}

void progress(const FlashCallbacks &callbacks, int percent)
{
    if (callbacks.progress)
        callbacks.progress(percent);
}

void consoleLine(const FlashCallbacks &callbacks, const QString &text)
{
    if (callbacks.console)
        callbacks.console(text);
}

// A console line followed by an empty one.
void consoleParagraph(const FlashCallbacks &callbacks, const QString &text)
{
    consoleLine(callbacks, text);
    consoleLine(callbacks, QString());
}

bool ended(const QString *lineFailure, int page)
{
    if (!lineFailure->isEmpty())
        return true;
    if (!stoprequest::stopRequested())
        return false;
    print("Firmware upload stopped before page ", page);
    return true;
}

// A command that used up its attempts, or got no answer at all, means the
// bootloader is gone: going on would cost every further command its attempts.
bool failed(int result, const char *what, int page, const QString *lineFailure)
{
    if (result == 0)
        return false;
    if (!ended(lineFailure, page))
        print("Firmware upload ended: the bootloader did not complete the ", pageName(what, page));
    return true;
}

int uploadFailed(const FlashCallbacks &callbacks)
{
    consoleLine(callbacks, QStringLiteral("FW upload failed"));
    return -1;
}

} // namespace

void resetDevice(SerialLine &line, QString *lineFailure)
{
    if (line.write(restartSequence(), lineFailure))
        timing::sleepMs(timing::BOOTLOADER_RESET_PAUSE_MS);
}

int erasePage(SerialLine &line, int page, QString *lineFailure)
{
    return runCommand(line, eraseCommand(page), ERASE_TIMING, pageName("erase", page), lineFailure);
}

int programPage(SerialLine &line, int page, const QByteArray &firmware, QString *lineFailure)
{
    return runCommand(line, programCommand(page, firmware), PROGRAM_TIMING, pageName("program", page), lineFailure);
}

int sendFirmware(const QByteArray &firmware, SerialLine &line, const FlashCallbacks &callbacks, QString *lineFailure,
                 bool *enteredBootloader)
{
    lineFailure->clear();
    *enteredBootloader = false;
    if (ended(lineFailure, 0))
        return -1;
    consoleParagraph(callbacks, QStringLiteral("Reseting the device, entering bootloader"));
    resetDevice(line, lineFailure);
    if (!lineFailure->isEmpty())
        return -1;
    *enteredBootloader = true;

    consoleParagraph(callbacks, QStringLiteral("Erasing first page"));
    if (failed(erasePage(line, 0, lineFailure), "erase", 0, lineFailure))
        return uploadFailed(callbacks);
    consoleParagraph(callbacks, QStringLiteral("First page erased"));
    progress(callbacks, 1);

    for (int page = 1; page < PAGE_COUNT; ++page) {
        if (ended(lineFailure, page))
            return -1;
        consoleLine(callbacks, QStringLiteral("%1 out of %2").arg(page + 1).arg(PAGE_COUNT));
        if (failed(erasePage(line, page, lineFailure), "erase", page, lineFailure))
            return uploadFailed(callbacks);
        progress(callbacks, static_cast<int>(PROGRESS_PER_PAGE * page));
        if (failed(programPage(line, page, firmware, lineFailure), "program", page, lineFailure))
            return uploadFailed(callbacks);
    }
    if (ended(lineFailure, 0))
        return -1;

    consoleParagraph(callbacks, QStringLiteral("Programming first page..."));
    if (failed(programPage(line, 0, firmware, lineFailure), "program", 0, lineFailure))
        return uploadFailed(callbacks);
    resetDevice(line, lineFailure);
    if (!lineFailure->isEmpty())
        return -1;
    progress(callbacks, 99);
    timing::sleepMs(timing::FLASH_END_PAUSE_MS);
    progress(callbacks, 100);
    consoleLine(callbacks, QStringLiteral("FW upload successful"));
    return 0;
}

} // namespace bootload
