/*
 * Edits a console line byte by byte and runs it in Lua once it ends. input() echoes what is typed
 * and, at a line end, returns what run() printed; "cont" destroys the interpreter, so the console
 * must be opened again before more lines can run.
 */
#include "LuaConsole.h"

#include "LuaRunner.h"

namespace sim {

namespace {

const QByteArray Prompt = QByteArrayLiteral("> ");
const QByteArray NewLine = QByteArrayLiteral("\r\n");

} // namespace

LuaConsole::LuaConsole() = default;
LuaConsole::~LuaConsole() = default;
LuaConsole::LuaConsole(LuaConsole &&) noexcept = default;
LuaConsole &LuaConsole::operator=(LuaConsole &&) noexcept = default;

QByteArray LuaConsole::open()
{
    openQuietly();
    return NewLine + "LUA: interactive console started" + NewLine + "LUA: send 'cont' to leave it" + NewLine + Prompt;
}

void LuaConsole::openQuietly()
{
    // A new interpreter each time, so nothing set in an earlier session remains.
    lua_ = std::make_unique<LuaRunner>();
    afterCarriageReturn_ = false;
    line_.clear();
}

QByteArray LuaConsole::input(char byte)
{
    // CR LF ends one line, not two: "a\r\n" runs a once.
    const bool lineFeedOfCrLf = afterCarriageReturn_ && byte == '\n';
    afterCarriageReturn_ = byte == '\r';
    if (lineFeedOfCrLf)
        return {};
    if (byte == '\r' || byte == '\n') {
        const QByteArray line = line_;
        line_.clear();
        return NewLine + run(line.trimmed());
    }
    if (byte == '\b' || byte == '\x7F') {
        // Keeps the prompt from being erased.
        if (line_.isEmpty())
            return {};
        line_.chop(1);
        return QByteArrayLiteral("\b \b");
    }
    line_ += byte;
    return QByteArray(1, byte);
}

QByteArray LuaConsole::run(const QByteArray &line)
{
    if (line == "cont") {
        lua_.reset();
        return QByteArrayLiteral("LUA: destroyed all lua objects") + NewLine;
    }
    if (line.isEmpty())
        return Prompt;
    QByteArray output = lua_->run(line);
    // Output "1\n" goes out as "1\r\n> ".
    return output.replace('\n', NewLine) + Prompt;
}

} // namespace sim
