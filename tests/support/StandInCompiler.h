#pragma once

#include "lua/LuaCompiler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The project's stand-in Lua cross compiler (its path given by the build as
// LUAC_STAND_IN) under the platform's compiler name in a directory of its
// own, as the real one is installed beside the tool. The environment
// variable MOVRANT_LUAC_STAND_IN makes it fail, hang or write nothing.
struct StandInCompiler {
    QTemporaryDir directory;

    // The directory's name may be given as a QTemporaryDir template.
    explicit StandInCompiler(const QString &standIn, const QString &nameTemplate = QStringLiteral("luac-XXXXXX"))
        : directory(QDir::tempPath() + QLatin1Char('/') + nameTemplate)
    {
        if (!QFile::link(standIn, QDir::cleanPath(directory.filePath(*platformCompilerName()))))
            qFatal("cannot link the stand-in compiler %s", qPrintable(standIn));
    }

    LuaCompilerSetup setup(int timeLimitMs = LUA_COMPILE_TIME_LIMIT_MS) const
    {
        return LuaCompilerSetup{directory.path(), timeLimitMs};
    }
};
