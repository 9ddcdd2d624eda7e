#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The compile step through the outside Lua cross compiler, which is installed
// beside the tool, in the user's data folder or on PATH. Each compile runs the
// compiler in a temporary directory of its own, which holds its input and
// output and is removed afterwards; the process's working directory is left
// alone.

// Asked between waits; true ends the compile early.
using CancelCheck = std::function<bool()>;

// A compile normally takes well under a second; one that is still running
// after this long is taken as hung and ended.
constexpr int LUA_COMPILE_TIME_LIMIT_MS = 60000;

inline const QString LUAC_INPUT = QStringLiteral("luac_input.lua");
inline const QString LUAC_OUTPUT = QStringLiteral("luac.out");

struct LuaCompilerSetup {
    QString directory;  // holds the compiler
    int timeLimitMs = LUA_COMPILE_TIME_LIMIT_MS;
    // Where the compiler was looked for, in order; empty when that is not told.
    QStringList searched = {};

    // The first of: the application's own directory, the user's data folder,
    // the folders on PATH that holds the compiler; the application's own
    // directory when none does.
    static LuaCompilerSetup find();
};

// The detail of the error box for a compiler found nowhere, naming where it was looked for.
UiText missingCompilerDetail(const LuaCompilerSetup &setup);

// The compiler's file name on this platform, relative to its directory;
// none on a platform the converter's compiler is not built for.
std::optional<QString> platformCompilerName();
QStringList luaCompilerArguments();

// Compiles the source (UTF-8) to bytecode. Blocks until the compiler ends,
// the time limit passes or `cancelled` says so; the compiler is ended on
// the last two. A cancelled compile fails with kind Stopped; every other
// failure is refused, for an error box. Safe to run off the GUI thread,
// also several at once.
Result<QByteArray> compileLua(const QByteArray &source, const LuaCompilerSetup &setup,
                            const CancelCheck &cancelled = {});
