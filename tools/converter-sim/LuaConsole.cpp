#include "LuaConsole.h"

#include <QList>
#include <QRegularExpression>

#include <optional>

namespace sim {

namespace {

const QByteArray Prompt = QByteArrayLiteral("> ");
const QByteArray NewLine = QByteArrayLiteral("\r\n");

QByteArray error(const QByteArray &message)
{
    return "stdin:1: " + message + NewLine;
}

// Splits at commas that are not inside quotes.
QList<QByteArray> splitArguments(const QByteArray &text)
{
    QList<QByteArray> parts;
    QByteArray current;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            parts.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    parts.append(current.trimmed());
    return parts;
}

// The printed form of a literal or a global; nothing for what it cannot read.
std::optional<QByteArray> evaluate(const QByteArray &expression, const QHash<QByteArray, QByteArray> &globals)
{
    static const QRegularExpression string(QStringLiteral(R"(^(["'])(.*)\1$)"));
    static const QRegularExpression number(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
    const QString text = QString::fromLatin1(expression);
    const QRegularExpressionMatch quoted = string.match(text);
    if (quoted.hasMatch())
        return quoted.captured(2).toLatin1();
    if (number.match(text).hasMatch())
        return expression;
    if (name.match(text).hasMatch())
        return globals.value(expression, QByteArrayLiteral("nil"));
    return std::nullopt;
}

} // namespace

QByteArray LuaConsole::open()
{
    openQuietly();
    return NewLine + "LUA: interactive console started" + NewLine + "LUA: send 'cont' to leave it" + NewLine + Prompt;
}

void LuaConsole::openQuietly()
{
    open_ = true;
    afterCarriageReturn_ = false;
    line_.clear();
    globals_.clear();
}

QByteArray LuaConsole::input(char byte)
{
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
    static const QRegularExpression printCall(QStringLiteral(R"(^print\s*\((.*)\)\s*;?$)"));
    static const QRegularExpression assignment(QStringLiteral(R"(^([A-Za-z_]\w*)\s*=\s*(.+?)\s*;?$)"));
    static const QRegularExpression call(QStringLiteral(R"(^([A-Za-z_][\w.]*)\s*\(.*\)\s*;?$)"));

    if (line == "cont") {
        open_ = false;
        globals_.clear();
        return QByteArrayLiteral("LUA: destroyed all lua objects") + NewLine;
    }
    if (line.isEmpty())
        return Prompt;
    const QString text = QString::fromLatin1(line);
    QByteArray output;
    if (const QRegularExpressionMatch m = printCall.match(text); m.hasMatch()) {
        output = print(m.captured(1).toLatin1());
    } else if (const QRegularExpressionMatch a = assignment.match(text); a.hasMatch()) {
        output = assign(a.captured(1).toLatin1(), a.captured(2).toLatin1());
    } else if (const QRegularExpressionMatch c = call.match(text); c.hasMatch()) {
        output = error("attempt to call a nil value (global '" + c.captured(1).toLatin1() + "')");
    } else {
        output = error("syntax error near '" + line.split(' ').first() + "'");
    }
    return output + Prompt;
}

QByteArray LuaConsole::assign(const QByteArray &name, const QByteArray &expression)
{
    const std::optional<QByteArray> value = evaluate(expression, globals_);
    if (!value)
        return error("unexpected symbol near '" + expression + "'");
    globals_.insert(name, *value);
    return {};
}

QByteArray LuaConsole::print(const QByteArray &arguments) const
{
    if (arguments.trimmed().isEmpty())
        return NewLine;
    QList<QByteArray> values;
    for (const QByteArray &argument : splitArguments(arguments)) {
        const std::optional<QByteArray> value = evaluate(argument, globals_);
        if (!value)
            return error("unexpected symbol near '" + argument + "'");
        values.append(*value);
    }
    return values.join('\t') + NewLine;
}

} // namespace sim
