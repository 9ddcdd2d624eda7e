#pragma once

#include <QByteArray>

#include <memory>

// The converter's interactive Lua console: it echoes every byte, runs each
// line in a Lua 5.3 sandbox (LuaRunner) and prints its output and errors in
// the usual "stdin:1:" form, then a prompt. The line "cont" closes it, and
// closing drops its globals.
namespace sim {

class LuaRunner;

class LuaConsole {
public:
    LuaConsole();
    ~LuaConsole();
    LuaConsole(LuaConsole &&) noexcept;
    LuaConsole &operator=(LuaConsole &&) noexcept;

    bool isOpen() const { return lua_ != nullptr; }

    // Opens the console; returns its start-up text.
    QByteArray open();
    // Opens the console as if it had been open for long, without any text.
    void openQuietly();
    // One byte from the line: its echo and whatever running a line prints.
    QByteArray input(char byte);

private:
    QByteArray run(const QByteArray &line);

    std::unique_ptr<LuaRunner> lua_;
    bool afterCarriageReturn_ = false;
    QByteArray line_;
};

} // namespace sim
