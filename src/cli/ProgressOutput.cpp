/*
 * Turns percent and status updates into output on standard error and skips what would repeat the
 * last one. The setters remember the latest values, so that draw() can rebuild the entire line
 * from them.
 */
#include "ProgressOutput.h"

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
}

void ProgressOutput::setProgress(int percent)
{
    if (m_quiet || percent == m_percent)
        return;
    // Steps of ten per port: after 12, 19 is skipped and 20 written, since m_percent still holds
    // 12. The test for >= 0 is needed because -1 / 10 is 0, which would swallow a first value
    // below 10.
    if (!m_port.isEmpty() && percent / 10 == m_percent / 10 && m_percent >= 0)
        return;
    m_percent = percent;
    if (m_terminal)
        draw();
    else
        writeLine(QStringLiteral("%1%").arg(percent));
}

void ProgressOutput::writeLine(const QString &text)
{
    writeError((m_port.isEmpty() ? text : m_port + QStringLiteral(": ") + text) + QLatin1Char('\n'));
}

void ProgressOutput::setStatus(const UiText &text)
{
    if (m_quiet || text.source() == m_status)
        return;
    m_status = text.source();
    if (m_terminal) {
        draw();
    } else {
        writeLine(m_status);
    }
}

void ProgressOutput::draw()
{
    // A status can come before the first percent, while m_percent is still -1.
    const int percent = qBound(0, m_percent, 100);
    // Rounded down, so 99 fills 29 of the 30 cells and only 100 fills them all.
    const int filled = percent * BAR_WIDTH / 100;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BAR_WIDTH - filled, QLatin1Char(' '));
    // \x1b[K clears what a longer status left behind.
    writeError(QStringLiteral("\r[%1] %2% %3\x1b[K").arg(bar).arg(percent, 3).arg(m_status));
    m_barShown = true;
}

void ProgressOutput::endLine()
{
    if (m_barShown)
        writeError(QStringLiteral("\n"));
    m_barShown = false;
}
