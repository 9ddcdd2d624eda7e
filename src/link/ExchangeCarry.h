#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

// What one exchange leaves to the next on the same open line of a session.
// A new open starts afresh: nothing of an earlier connection reaches into
// the next, nor anything of another session's line.
struct ExchangeCarry {
    quint64 openId = 0;
    // The last answer carried session keys. Its late part would show in the
    // next exchange, so that is traced masked too.
    bool masked = false;
    // An exchange needed more than one attempt: the answer to its last copy
    // may still be on its way.
    bool unsettled = false;
    std::chrono::steady_clock::time_point endedAt;
    // The answers still owed to earlier copies of the last frame that went
    // out more than once. The converter answers every copy, in order, with
    // the same bytes, so these are known and dropped wherever they arrive:
    // however late, they never pass for the answer to a later frame.
    QByteArray owed;
    bool owedMasked = false;  // they carry session keys
};
