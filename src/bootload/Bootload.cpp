#include "Bootload.h"

#include "BootloaderCommands.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "base/StopRequest.h"
#include "link/ConverterSession.h"
#include "link/FrameTrace.h"
#include "link/SerialLine.h"

#include <QElapsedTimer>

namespace bootload {

namespace {

// Page 121 gives 0.809 * 121 = 97.9, cut to 97, so the page loop stays below the 99 reported after
// the final restart.
constexpr double PROGRESS_PER_PAGE = 0.809;

// answerPauseMs runs between the write and the first poll, retryPauseMs after a wrong answer, the
// last one included.
struct CommandTiming {
    int answerPauseMs;
    int retryPauseMs;
};
constexpr CommandTiming ERASE_TIMING{timing::ERASE_ANSWER_PAUSE_MS, timing::ERASE_RETRY_PAUSE_MS};
constexpr CommandTiming PROGRAM_TIMING{timing::PROGRAM_ANSWER_PAUSE_MS, timing::PROGRAM_RETRY_PAUSE_MS};

enum class Wait { Answered, Silent, Stopped, LineFailed };

Failure lineFailed(const QString &error) { return Failure::lineLost(UiText::plain(error)); }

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
Result<void> runCommand(SerialLine &line, const QByteArray &command, const CommandTiming &pauses, const QString &what)
{
    QString error;
    for (int attempt = 1; attempt <= timing::BOOTLOADER_ATTEMPTS; ++attempt) {
        if (!line.write(command, &error))
            return lineFailed(error);
        timing::sleepMs(pauses.answerPauseMs);
        switch (waitForAnswer(line, &error)) {
        case Wait::Answered:
            break;
        case Wait::Silent:
            print("No answer from the bootloader to ", what);
            return Failure::noAnswer();
        case Wait::Stopped:
            return Failure::stopped();
        case Wait::LineFailed:
            return lineFailed(error);
        }
        const qint64 waiting = line.bytesWaiting(&error);
        QByteArray answer;
        if (waiting < 0 || !line.read(waiting, &answer, &error))
            return lineFailed(error);
        if (isDoneAnswer(answer))
            return Done{};
        print("Bootloader answered ", what, " with \"",
              QString::fromLatin1(frametrace::tracedPart(answer).toHex(' ').toUpper()), "\"",
              frametrace::cutNote(answer), " (attempt ", attempt, " of ", timing::BOOTLOADER_ATTEMPTS, ")");
        timing::sleepMs(pauses.retryPauseMs);
    }
    return Failure::noAnswer();
}

QString pageName(const char *what, int page)
{
    return QStringLiteral("%1 of page %2").arg(QLatin1String(what)).arg(page);
}

Result<void> reset(SerialLine &line)
{
    QString error;
    if (!line.write(restartSequence(), &error))
        return lineFailed(error);
    timing::sleepMs(timing::BOOTLOADER_RESET_PAUSE_MS);
    return Done{};
}

Result<void> erase(SerialLine &line, int page)
{
    return runCommand(line, eraseCommand(page), ERASE_TIMING, pageName("erase", page));
}

Result<void> program(SerialLine &line, int page, const QByteArray &firmware)
{
    return runCommand(line, programCommand(page, firmware), PROGRAM_TIMING, pageName("program", page));
}

// The session's line, for one command or a whole run.
Result<std::shared_ptr<SerialLine>> lineOf(const ConverterSession &session)
{
    std::shared_ptr<SerialLine> line = session.serialLine();
    if (!line)
        return lineFailed(QStringLiteral("no serial line has been opened"));
    return line;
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

bool stoppedBefore(int page)
{
    if (!stoprequest::stopRequested())
        return false;
    print("Firmware upload stopped before page ", page);
    return true;
}

// A command that used up its attempts, or got no answer at all, means the
// bootloader is gone: going on would cost every further command its attempts.
bool failed(const Result<void> &result, const char *what, int page)
{
    if (result)
        return false;
    if (result.kind() != Failure::Kind::LineLost && !stoppedBefore(page))
        print("Firmware upload ended: the bootloader did not complete the ", pageName(what, page));
    return true;
}

FlashEnd uploadFailed(const FlashCallbacks &callbacks, const Result<void> &why)
{
    consoleLine(callbacks, QStringLiteral("FW upload failed"));
    return {why, true};
}

// The flash proper, once the converter is in its bootloader.
FlashEnd flashPages(SerialLine &line, const QByteArray &firmware, const FlashCallbacks &callbacks)
{
    consoleParagraph(callbacks, QStringLiteral("Erasing first page"));
    if (const Result<void> erased = erase(line, 0); failed(erased, "erase", 0))
        return uploadFailed(callbacks, erased);
    consoleParagraph(callbacks, QStringLiteral("First page erased"));
    progress(callbacks, 1);

    for (int page = 1; page < PAGE_COUNT; ++page) {
        if (stoppedBefore(page))
            return {Failure::stopped(), true};
        consoleLine(callbacks, QStringLiteral("%1 out of %2").arg(page + 1).arg(PAGE_COUNT));
        if (const Result<void> erased = erase(line, page); failed(erased, "erase", page))
            return uploadFailed(callbacks, erased);
        progress(callbacks, static_cast<int>(PROGRESS_PER_PAGE * page));
        if (const Result<void> programmed = program(line, page, firmware); failed(programmed, "program", page))
            return uploadFailed(callbacks, programmed);
    }
    if (stoppedBefore(0))
        return {Failure::stopped(), true};

    consoleParagraph(callbacks, QStringLiteral("Programming first page..."));
    if (const Result<void> programmed = program(line, 0, firmware); failed(programmed, "program", 0))
        return uploadFailed(callbacks, programmed);
    if (const Result<void> restarted = reset(line); !restarted)
        return {restarted, true};
    progress(callbacks, 99);
    timing::sleepMs(timing::FLASH_END_PAUSE_MS);
    progress(callbacks, 100);
    consoleLine(callbacks, QStringLiteral("FW upload successful"));
    return {Done{}, true};
}

} // namespace

Result<void> resetDevice(ConverterSession &session)
{
    const Result<std::shared_ptr<SerialLine>> line = lineOf(session);
    return line ? reset(**line) : Result<void>(line);
}

Result<void> erasePage(ConverterSession &session, int page)
{
    const Result<std::shared_ptr<SerialLine>> line = lineOf(session);
    return line ? erase(**line, page) : Result<void>(line);
}

Result<void> programPage(ConverterSession &session, int page, const QByteArray &firmware)
{
    const Result<std::shared_ptr<SerialLine>> line = lineOf(session);
    return line ? program(**line, page, firmware) : Result<void>(line);
}

FlashEnd sendFirmware(ConverterSession &session, const QByteArray &firmware, const FlashCallbacks &callbacks)
{
    const Result<std::shared_ptr<SerialLine>> line = lineOf(session);
    if (!line)
        return {line, false};
    if (stoppedBefore(0))
        return {Failure::stopped(), false};
    consoleParagraph(callbacks, QStringLiteral("Reseting the device, entering bootloader"));
    if (const Result<void> entered = reset(**line); !entered)
        return {entered, false};
    return flashPages(**line, firmware, callbacks);
}

} // namespace bootload
