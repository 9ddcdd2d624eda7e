#include "LineEditor.h"

#include <cstdio>
#include <cstdlib>

#include <editline/readline.h>

namespace {

LineEditor *current = nullptr;  // readline's callbacks know no object

} // namespace

LineEditor::LineEditor(const QString &prompt, LineHandler handler)
    : m_prompt(prompt.toLocal8Bit())
    , m_handler(std::move(handler))
{
    current = this;
    rl_readline_name = "movrant-cli";
    rl_callback_handler_install(m_prompt.constData(), &LineEditor::lineRead);
    m_installed = true;
}

LineEditor::~LineEditor()
{
    // Ended while a line was being edited (Ctrl-C, the converter gone): what follows starts below it.
    if (m_installed) {
        rl_callback_handler_remove();
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    current = nullptr;
}

void LineEditor::readTyped()
{
    if (m_installed)
        rl_callback_read_char();
}

void LineEditor::show(const QString &text)
{
    if (text.isEmpty())
        return;
    // Clear the line being edited, print above it, draw it again.
    std::fputs("\r\x1b[K", stdout);
    std::fputs(text.toLocal8Bit().constData(), stdout);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stdout);
    std::fflush(stdout);
    if (m_installed)
        rl_forced_update_display();
}

void LineEditor::lineRead(char *line)
{
    LineEditor *editor = current;
    if (!line) {
        // End of input: the terminal goes back to how it was.
        if (editor && editor->m_installed) {
            rl_callback_handler_remove();
            editor->m_installed = false;
            std::fputc('\n', stdout);
        }
        if (editor)
            editor->m_handler(std::nullopt);
        return;
    }
    const QString text = QString::fromLocal8Bit(line);
    if (*line)
        add_history(line);
    std::free(line);
    // libedit reads whole lines, blocking, after a line unless installed again.
    if (editor && editor->m_installed)
        rl_callback_handler_install(editor->m_prompt.constData(), &LineEditor::lineRead);
    if (editor)
        editor->m_handler(text);
}
