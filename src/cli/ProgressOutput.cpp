/*
 * Turns the progress of a command's steps into output on standard error, either a bar redrawn in
 * place or plain lines. Steps and worker reports go into m_operation, which works out the overall
 * percentage, and show() then renders its current state. The last shown percentage and status are
 * kept, so that plain lines appear only on a change. After a drawn bar, endLine() has to come
 * before other output.
 */
#include "ProgressOutput.h"

#include "Interrupt.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int BAR_WIDTH = 30;

void writeError(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

ProgressOutput::ProgressOutput(bool quiet, const QString &port, QObject *parent)
    : QObject(parent)
    , m_quiet(quiet)
    , m_port(port)
    // Bars of several ports would overwrite each other.
    , m_terminal(port.isEmpty() && ::isatty(STDERR_FILENO) == 1)
{
    m_operation.begin({{QStringLiteral("command"), 1, QString()}});
}

void ProgressOutput::begin(const QList<OperationProgress::Step> &steps) { m_operation.begin(steps); }

void ProgressOutput::enter(const QString &key)
{
    if (frozen())
        return;
    m_operation.enter(key);
    show();
}

// Once Ctrl-C has come, the workers end by reporting 100 and their errors:
// the bar shows where the command was stopped instead.
bool ProgressOutput::frozen() const { return m_quiet || Interrupt::instance().requested(); }

void ProgressOutput::setProgress(int percent)
{
    if (frozen())
        return;
    m_operation.stepProgress(percent);
    show();
}

void ProgressOutput::setStatus(const UiText &text)
{
    if (frozen())
        return;
    m_operation.stepStatus(text);
    show();
}

void ProgressOutput::show()
{
    const int percent = m_operation.percent();
    const QString status = m_operation.stepText().source();
    if (m_terminal) {
        draw();
        m_shownPercent = percent;
    } else {
        if (status != m_shownStatus)
            writeLine(status);
        // One port of several: its lines in steps of ten.
        const bool due = m_port.isEmpty() || percent / 10 != m_shownPercent / 10 || percent == 100;
        // For a port, the tens are compared with those of the last printed value: 12, 19, 23 print
        // 12% and 23%. The initial -1 also divides to 0, so values below 10 print nothing at
        // first. 100 is due whatever came before, but not twice in a row.
        if (percent != m_shownPercent && due) {
            writeLine(QStringLiteral("%1%").arg(percent));
            m_shownPercent = percent;
        }
    }
    m_shownStatus = status;
}

void ProgressOutput::writeLine(const QString &text)
{
    writeError((m_port.isEmpty() ? text : m_port + QStringLiteral(": ") + text) + QLatin1Char('\n'));
}

void ProgressOutput::draw()
{
    const int percent = m_operation.percent();
    // Rounds down, so the bar is full only at 100: 50 gives 15 of 30 marks, 99 gives 29.
    const int filled = percent * BAR_WIDTH / 100;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BAR_WIDTH - filled, QLatin1Char(' '));
    QString text = m_operation.stepText().source();
    if (const std::optional<qint64> left = m_operation.remainingMs())
        text += QStringLiteral(" (") + timeLeftText(*left).source() + QLatin1Char(')');
    // \x1b[K clears what a longer status left behind.
    writeError(QStringLiteral("\r[%1] %2% %3\x1b[K").arg(bar).arg(percent, 3).arg(text));
    m_barShown = true;
}

void ProgressOutput::endLine()
{
    // Without a drawn bar this does nothing, so callers need not know which form of output is in
    // use.
    if (m_barShown)
        writeError(QStringLiteral("\n"));
    m_barShown = false;
}

void ProgressOutput::finish(const QString &whatWasDone)
{
    // Ended first, so that show() renders the final state. Only quiet is tested here, not
    // frozen(): a command that got this far shows its end even when Ctrl-C came late.
    m_operation.end(true);
    if (m_quiet)
        return;
    show();
    endLine();
    writeLine(whatWasDone + durationText(m_operation.elapsedMs()));
}
