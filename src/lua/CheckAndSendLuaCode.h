#pragma once

#include "LuaBuilder.h"
#include "SendLuaCodeThread.h"

#include <QStringList>

#include <functional>
#include <optional>

class ConverterSession;

struct LuaSendOutcome {
    // An error box: the script was refused, or the upload was not
    // acknowledged in full. None after a complete upload or a cancel.
    std::optional<Failure> refusal;
    bool cancelled = false;
    QByteArray storedSource;  // see LuaBuild
};

// The "Send" of the Lua editor, blocking: builds the frames, then uploads
// them and, with AfterUpload::Restart, restarts the converter (an upload
// before a configuration write does not: the write restarts it). `watch` may
// connect to the upload worker's signals before it starts (directly: it
// runs on its own thread). For front ends that can wait, such as the
// command line; the window runs the same two steps as a LuaBuildThread and
// a SendLuaCodeThread.
LuaSendOutcome checkAndSendLuaCode(ConverterSession &session, const LuaBuildInput &input,
                                   const std::function<void(SendLuaCodeThread &)> &watch = {},
                                   const CancelCheck &cancelled = {}, AfterUpload after = AfterUpload::Restart);
