#include "LuaSyntaxCheck.h"

#include "LuaBuilder.h"
#include "RequiredFunctions.h"

#include <QRegularExpression>

#include <lua.hpp>

#include <memory>

namespace {

// Messages name the chunk as "script:<line>: ".
const char *const CHUNK_NAME = "=script";

LuaFinding parserFinding(const QString &message)
{
    static const QRegularExpression located(QStringLiteral("^script:(\\d+): (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = located.match(message);
    if (!match.hasMatch())
        return {0, UiText::plain(message)};
    return {match.captured(1).toInt(), UiText::plain(match.captured(2))};
}

// What Lua's own file loader parses (luaL_loadfilex, also behind lua and
// luac): a first line that starts with "#", such as a shebang, is skipped
// and only its line end kept, so that the lines keep their numbers.
QByteArray withoutFirstLineComment(const QByteArray &source)
{
    if (!source.startsWith('#'))
        return source;
    const int end = source.indexOf('\n');
    return end < 0 ? QByteArray("\n") : source.mid(end);
}

} // namespace

std::optional<LuaFinding> checkLuaSyntax(const QString &code)
{
    const std::unique_ptr<lua_State, void (*)(lua_State *)> lua(luaL_newstate(), lua_close);
    if (!lua)
        return std::nullopt;
    const QByteArray source = withoutFirstLineComment(code.toUtf8());
    // Mode "t" parses text only; the chunk is compiled and dropped, never called.
    if (luaL_loadbufferx(lua.get(), source.constData(), static_cast<size_t>(source.size()), CHUNK_NAME, "t")
        == LUA_OK)
        return std::nullopt;
    return parserFinding(QString::fromUtf8(lua_tolstring(lua.get(), -1, nullptr)));
}

QList<LuaFinding> luaFindings(const QString &code, bool isNBIoT)
{
    QList<LuaFinding> findings;
    if (const std::optional<LuaFinding> syntax = checkLuaSyntax(code))
        findings << *syntax;
    const RequiredFunctionCheck required = checkRequiredFunctions(code, isNBIoT);
    if (!required.passed) {
        const Failure refusal = missingFunctionsRefusal(required.missing);
        findings << LuaFinding{0, refusal.text + QStringLiteral(" ") + refusal.detail};
    }
    return findings;
}

UiText findingText(const LuaFinding &finding)
{
    if (finding.line == 0)
        return finding.message;
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Line %1: ")).arg(finding.line) + finding.message;
}
