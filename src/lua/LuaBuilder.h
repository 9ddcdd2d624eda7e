#pragma once

#include "LuaCompiler.h"
#include "LuaImage.h"
#include "base/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct LuaBuildInput {
    QString code;          // the editor's plain text
    bool isNBIoT = false;  // which send function the script must call
    bool dryRun = false;   // image without the source, for the YAML export
    LuaCompilerSetup compiler = LuaCompilerSetup::find();
};

struct LuaBuild {
    QList<LuaFrame> frames;   // never empty after success
    QStringList dryRunList;   // dry run only: "CMT|" comments and frame hex texts
    std::optional<Failure> refusal;  // for an error box; nothing was sent
    bool cancelled = false;   // the compile was cancelled: no box needed
    // Upload only: the source as a read-back of the stored image gives it,
    // which ends in the blanks in front of a fragments file.
    QByteArray storedSource;

    bool succeeded() const { return !refusal && !cancelled; }
};

// Checks the script for the functions the converter calls, compiles it,
// assembles the image with "fragments.frags" of the working directory and
// cuts it into frames. Blocks for the compile (see compileLua), so a window
// runs it on a LuaBuildThread.
LuaBuild buildLuaCode(const LuaBuildInput &input, const CancelCheck &cancelled = {});

// The error box for a script that lacks required functions, e.g.
// "Missing functions in your Lua script!" with "onWake, api.loraSend".
Failure missingFunctionsRefusal(const QStringList &missing);
