#pragma once

#include "base/UiText.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Advice on a script while it is edited: its syntax, checked with the Lua
// 5.3 parser on this computer (parsed only, never run), and the required
// functions the converter calls. Independent of the cross compiler; never
// changes what is sent.
struct LuaFinding {
    int line = 0;     // 1-based; 0 when it concerns the whole script
    UiText message;
};
Q_DECLARE_METATYPE(LuaFinding)

// The parser's first complaint, e.g. line 3 and "'=' expected near 'x'";
// none for a script that parses. As with Lua's own loading of a file, a
// first line starting with "#" (a shebang) is not part of the script.
std::optional<LuaFinding> checkLuaSyntax(const QString &code);

// The syntax finding, if any, then the missing required functions, if the
// required-function check fails.
QList<LuaFinding> luaFindings(const QString &code, bool isNBIoT);

// "Line 3: '=' expected near 'x'", or the message alone for line 0.
UiText findingText(const LuaFinding &finding);
