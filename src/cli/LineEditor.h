#pragma once

#include <QString>

#include <functional>
#include <optional>

// Line editing and history for the lines typed on a terminal (libedit), fed
// from the event loop: the prompt stays below whatever is printed meanwhile.
// One at a time; the terminal is given back as it was when it ends.
class LineEditor {
public:
    // Called with each line as typed (without its line end); with none when
    // input has ended (Ctrl-D on an empty line).
    using LineHandler = std::function<void(const std::optional<QString> &line)>;

    LineEditor(const QString &prompt, LineHandler handler);
    ~LineEditor();
    LineEditor(const LineEditor &) = delete;
    LineEditor &operator=(const LineEditor &) = delete;

    // Takes what was typed; call when standard input is readable.
    void readTyped();
    // Shows `text` above the line being edited, then that line again.
    void show(const QString &text);

private:
    static void lineRead(char *line);

    const QByteArray m_prompt;
    LineHandler m_handler;
    bool m_installed = false;
};
