#include "CliOptions.h"
#include "Commands.h"
#include "ConsoleDisplay.h"
#include "ConverterLink.h"
#include "ExitCode.h"
#include "Interrupt.h"
#include "LineEditor.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "base/ProtocolTiming.h"
#include "link/ConsoleExit.h"
#include "link/PingThread.h"
#include "lua/ConsoleInput.h"
#include "lua/ConsoleResetCheck.h"
#include "lua/InteractiveModeThread.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The console's prompt: the converter waits for the next line.
const QString PROMPT = QStringLiteral("> ");
// The line editor's, on a terminal, in place of the converter's.
const QString EDITOR_PROMPT = QStringLiteral("lua> ");
constexpr int LINE_PACE_MS = 1000;  // next line without a prompt after this long

// Lines typed (or piped) on standard input, handed to the console one at a
// time: the console keeps only one waiting line. A restart of the converter
// halts the console until the monitor resumes it; lines wait meanwhile.
// Once the converter says its console has ended, no further line can reach it.
// On a terminal, lines are typed with line editing and history.
class ConsoleSession : public QObject {
public:
    ConsoleSession(InteractiveModeThread &console, QEventLoop &loop, bool terminal)
        : m_console(console)
        , m_loop(loop)
        , m_input(STDIN_FILENO, QSocketNotifier::Read)
        , m_display(terminal)
        , m_terminal(terminal)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &ConsoleSession::readInput);
        connect(&console, &InteractiveModeThread::interactiveModeReceive, this, &ConsoleSession::show);
        // The console's first line marks it ready; typed lines wait until then.
        connect(&console, &InteractiveModeThread::sendNewline, this, [this](const QString &text) {
            m_console.sendLuaCode(luaconsole::chunkToLine(text));
            m_display.expectEcho(luaconsole::chunkToLine(text));
            // The prompt, once the progress of the start has ended its line.
            if (m_terminal && !m_editor && !m_inputEnded)
                m_editor = std::make_unique<LineEditor>(EDITOR_PROMPT,
                                                        [this](const std::optional<QString> &line) { typed(line); });
            m_resetCheck.restart();
            m_ready = true;
            m_pace.start(timing::scaled(LINE_PACE_MS));
        });
        connect(&m_pace, &QTimer::timeout, this, &ConsoleSession::handNextLine);
        m_pace.setSingleShot(true);
    }

    // Lines of input that never reached the converter's console: those not
    // handed to it, and those handed since it last printed anything (it
    // echoes every line it gets).
    int undeliveredLines() const
    {
        const int pending = m_pending.count(QLatin1Char('\n'));
        const bool unfinished = !m_pending.isEmpty() && !m_pending.endsWith(QLatin1Char('\n'));
        return pending + (unfinished ? 1 : 0) + m_unanswered;
    }

private:
    void readInput()
    {
        if (m_editor) {
            m_editor->readTyped();
            return;
        }
        char bytes[4096];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            m_input.setEnabled(false);
            m_inputEnded = true;
        } else {
            m_pending += QString::fromLocal8Bit(bytes, static_cast<int>(count));
        }
        if (m_ready && !m_pace.isActive())
            handNextLine();
    }

    // A line from the line editor; none at the end of input.
    void typed(const std::optional<QString> &line)
    {
        if (line) {
            m_pending += *line + QLatin1Char('\n');
        } else {
            m_input.setEnabled(false);
            m_inputEnded = true;
        }
        if (m_ready && !m_pace.isActive())
            handNextLine();
    }

    void show(const QString &text)
    {
        const QString shown = m_display.shown(text);
        if (m_editor) {
            m_editor->show(shown);
        } else {
            std::fputs(shown.toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
        }
        m_unanswered = 0;
        // The text may arrive split over pieces.
        m_recent = (m_recent + text).right(consoleexit::CLOSED_TEXT.size() * 2);
        if (m_recent.contains(consoleexit::CLOSED_TEXT)) {
            m_consoleClosed = true;
            m_loop.quit();
            return;
        }
        if (m_resetCheck.bannerIn(text)) {
            m_ready = false;
            m_pace.stop();
            return;
        }
        if (text.endsWith(PROMPT) && m_pace.isActive()) {
            m_pace.stop();
            handNextLine();
        }
    }

    void handNextLine()
    {
        if (m_consoleClosed)
            return;
        const int end = m_pending.indexOf(QLatin1Char('\n'));
        if (end < 0 && !(m_inputEnded && !m_pending.isEmpty())) {
            if (m_inputEnded)
                m_loop.quit();
            return;
        }
        const QString line = end < 0 ? m_pending : m_pending.left(end);
        m_pending.remove(0, end < 0 ? m_pending.size() : end + 1);
        const QString code = luaconsole::chunkToLine(line);
        m_console.sendLuaCode(code);
        if (!code.isEmpty()) {
            ++m_unanswered;
            m_display.expectEcho(code);
        }
        m_pace.start(timing::scaled(LINE_PACE_MS));
    }

    InteractiveModeThread &m_console;
    QEventLoop &m_loop;
    QSocketNotifier m_input;
    ConsoleDisplay m_display;
    const bool m_terminal;
    std::unique_ptr<LineEditor> m_editor;  // on a terminal, once the console is up
    QTimer m_pace;
    QString m_pending;
    QString m_recent;  // the end of the console's output, to spot its end
    ConsoleResetCheck m_resetCheck;  // the converter's restart in what the console printed since it was ready
    bool m_consoleClosed = false;
    int m_unanswered = 0;
    bool m_inputEnded = false;
    bool m_ready = false;
};

} // namespace

int runConsole(const CliRequest &request, ProgressOutput &progress)
{
    ConverterLink link(progress);
    QString error;
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    // The monitor stays on: it is what leaves the converter's console at the end.
    PingThread &monitor = link.startMonitor();
    InteractiveModeThread console(link.session());
    // Progress while the console starts; once it is up, its output alone
    // (the worker's progress and status that follow are left out).
    bool consoleUp = false;
    QObject::connect(&console, &ReportingWorker::setProgress, &progress, [&](int percent) {
        if (!consoleUp)
            progress.setProgress(percent);
    });
    QObject::connect(&console, &ReportingWorker::setStatusLabel, &progress, [&](const UiText &status) {
        if (!consoleUp)
            progress.setStatus(status);
    });
    QObject::connect(&console, &InteractiveModeThread::sendNewline, &progress, [&] {
        if (!consoleUp)
            progress.endLine();
        consoleUp = true;
    });
    QEventLoop loop;
    const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
    const ConsoleSession session(console, loop, terminal);
    QObject::connect(&Interrupt::instance(), &Interrupt::interrupted, &loop, &QEventLoop::quit);
    bool lineLost = false;
    QObject::connect(&monitor, &PingThread::stopPingThread, &loop, [&] {
        lineLost = true;
        loop.quit();
    });
    console.switchOn();
    loop.exec();
    console.switchOff();
    progress.endLine();
    // Stopping the monitor lets it finish the exit sequence first.
    link.stopMonitor();
    if (Interrupt::instance().requested())
        return report::failure(exitcode::FAILED, QStringLiteral("console ended: ") + Interrupt::instance().stoppedBy());
    if (lineLost)
        return report::failure(exitcode::FAILED, QStringLiteral("UART disconnected!"));
    if (const int undelivered = session.undeliveredLines())
        return report::failure(exitcode::FAILED, QStringLiteral("%1 line(s) of input not delivered: the "
                                                                "converter's console did not take them")
                                                     .arg(undelivered));
    return exitcode::OK;
}
