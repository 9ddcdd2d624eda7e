#pragma once

#include <QByteArray>
#include <QHash>

// The converter's interactive Lua console, reduced to what a person at the
// tool needs to see it working: it echoes every byte, runs each line (print
// of literals and globals, assignments of literals) and answers anything
// else with an error in the usual "stdin:1:" form. The line "cont" closes it.
namespace sim {

class LuaConsole {
public:
    bool isOpen() const { return open_; }

    // Opens the console; returns its start-up text.
    QByteArray open();
    // Opens the console as if it had been open for long, without any text.
    void openQuietly();
    // One byte from the line: its echo and whatever running a line prints.
    QByteArray input(char byte);

private:
    QByteArray run(const QByteArray &line);
    QByteArray assign(const QByteArray &name, const QByteArray &expression);
    QByteArray print(const QByteArray &arguments) const;

    bool open_ = false;
    bool afterCarriageReturn_ = false;
    QByteArray line_;
    QHash<QByteArray, QByteArray> globals_;
};

} // namespace sim
