/*
 * Filters the converter's output for a terminal: expectEcho() queues each sent line, and shown()
 * drops the complete line that matches the oldest one queued, so a line must be queued before its
 * echo arrives.
 */
#include "ConsoleDisplay.h"

namespace {

const QString PROMPT = QStringLiteral("> ");

QString withoutPrompt(const QString &line) { return line.startsWith(PROMPT) ? line.mid(PROMPT.size()) : line; }

} // namespace

void ConsoleDisplay::expectEcho(const QString &line)
{
    if (m_terminal)
        m_echoes.append(line.trimmed());
}

bool ConsoleDisplay::mayBecomeHidden(const QString &partial) const
{
    if (PROMPT.startsWith(partial))
        return true;
    // With "x=1" queued, "> x" is held back because it may grow into the echo, while "> y" cannot
    // match and goes out at once as "y".
    return !m_echoes.isEmpty() && m_echoes.first().startsWith(withoutPrompt(partial).trimmed());
}

QString ConsoleDisplay::shown(const QString &text)
{
    const QString lf = QString(text).remove(QLatin1Char('\r'));
    if (!m_terminal)
        return lf;
    QString out;
    for (const QChar character : lf) {
        // Once a line's start is out, its rest passes unfiltered up to the line feed, across calls
        // too.
        if (m_lineShown) {
            out += character;
            m_lineShown = character != QLatin1Char('\n');
            continue;
        }
        if (character != QLatin1Char('\n')) {
            m_partial += character;
            continue;
        }
        const QString line = withoutPrompt(m_partial);
        m_partial.clear();
        if (!m_echoes.isEmpty() && line.trimmed() == m_echoes.first()) {
            m_echoes.removeFirst();
            continue;
        }
        out += line + QLatin1Char('\n');
    }
    // A start of a line that is neither the prompt nor the echo is shown at once.
    if (!m_partial.isEmpty() && !mayBecomeHidden(m_partial)) {
        out += withoutPrompt(m_partial);
        m_partial.clear();
        m_lineShown = true;
    }
    return out;
}
