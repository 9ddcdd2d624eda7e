#pragma once

#include <QString>
#include <QStringList>

// What the console shows of the converter's output: line ends as LF. On a
// terminal, where the line editor already shows each line as typed, the
// converter's echo of that line and its "> " prompt are left out, so that
// every line stands once.
class ConsoleDisplay {
public:
    explicit ConsoleDisplay(bool terminal)
        : m_terminal(terminal)
    {
    }

    // A line was sent; the converter will echo it.
    void expectEcho(const QString &line);
    // The part of the converter's text to show now; a line that may still
    // turn out to be an echo or a prompt is held back until it is complete.
    QString shown(const QString &text);

private:
    bool mayBecomeHidden(const QString &partial) const;

    const bool m_terminal;
    QStringList m_echoes;  // lines sent whose echo has not come yet, oldest first
    QString m_partial;     // the start of a line held back
    bool m_lineShown = false;  // the current line's start was shown: show the rest as it comes
};
