#pragma once

#include "FrameCatalogue.h"
#include "base/Result.h"
#include "base/UiText.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class ConverterSession;

// Live exchanges of CONFIG frames with the converter on the given session's
// serial line. The caller must hold the session's bus lock for the whole
// exchange or sequence; nothing here takes it. A failed exchange is a
// Failure, never an exception: Stopped when the calling worker was asked to
// stop, LineLost (with lostLineText()) when the line is gone, else NoAnswer.
// Once the worker is asked to stop, or the line is lost, no further attempt
// is made.
//
// An answer belongs to its own frame: bytes that arrive too late for one
// exchange are dropped (and traced) before the next frame is sent, and after
// an attempt without a valid answer the line first gets a moment to settle.
// The answers owed to the earlier copies of a frame that went out more than
// once are dropped wherever they arrive, however late. What is owed, and
// what is still to settle, is kept on the session (exchangeCarry).
//
// Besides the answer, an exchange leaves on the session what the converter
// told in passing: a build date in any answer or late bytes becomes its
// fwBuild. An answer that shows the converter still in its Lua console
// ("CONIG..." echoed) makes the exchange end that console ("cont").

// Sends the frame as built (no checksum added) and returns the raw answer,
// possibly empty, after writing the frame trace to the run log.
Result<QByteArray> sendFrame(ConverterSession &session, const ConfigEntry &entry, const QByteArray &payload = {});

// The dry-run form of sendFrame: the frame with its checksum as hex text.
QString sendFrameDryRun(const ConfigEntry &entry, const QByteArray &payload);

// Appends the checksum and sends until the answer is exactly "ACK<id>",
// at most 60 times; in debug mode the first attempt succeeds.
Result<void> sendAcked(ConverterSession &session, const ConfigEntry &entry, QByteArray payload);

// Appends the checksum and sends until the answer carries valid check bytes
// (and exactly dataLength data bytes, when given), at most retries + 1 times.
// Returns the answer's data bytes.
Result<QByteArray> sendChecksumed(ConverterSession &session, const ConfigEntry &entry, QByteArray payload,
                                  int retries = 20, std::optional<int> dataLength = std::nullopt);

// The session's line is gone (none was opened, or its device vanished):
// nothing sent on it can be answered.
bool lineLost(const ConverterSession &session);
// What the user is told about the session's lost line: why, when the line
// knows (a peer that flooded it, a serial server whose port is taken), else
// "UART disconnected!".
UiText lostLineText(const ConverterSession &session);

struct TimeAndDate {
    QDateTime time;
    QByteArray payload;
};
// The time-and-date payload for now, without sending it.
TimeAndDate currentTimeAndDate();
// Sends the current time and date; its acknowledgement is not looked at.
void sendCurrentTimeAndDate(ConverterSession &session);

// The status restartBoard begins with: where an operation's bar enters its restart.
UiText restartingText();
// How a restart ended.
struct RestartEnd {
    // Always set: a converter sent its reset starts afresh, so its settings
    // are to be loaded again once it answers. The caller notes it on the
    // session (firstRun) before it lets the bus go.
    bool reloadDue = true;
    // LineLost, with its own status in place of "Done!", when the line was
    // lost meanwhile: whether the converter restarted is not known.
    Result<void> line;
};
// Resets the converter (four reset frames) and ramps the progress while it
// restarts.
[[nodiscard]] RestartEnd restartBoard(ConverterSession &session,
                                      const std::function<void(const UiText &)> &statusCallback,
                                      const std::function<void(int)> &progressCallback);
