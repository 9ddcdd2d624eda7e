#pragma once

#include "FrameCatalogue.h"
#include "base/UiText.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Live exchanges of CONFIG frames with the converter on the session's serial
// line. The caller must hold the bus lock for the whole exchange or sequence;
// nothing here takes it. A failed exchange is std::nullopt, never an exception.
// Once the calling worker is asked to stop, or the line is lost, no further
// attempt is made.
//
// An answer belongs to its own frame: bytes that arrive too late for one
// exchange are dropped (and traced) before the next frame is sent, and after
// an attempt without a valid answer the line first gets a moment to settle.
// The answers owed to the earlier copies of a frame that went out more than
// once are dropped wherever they arrive, however late.

// Sends the frame as built (no checksum added) and returns the raw answer,
// possibly empty, after writing the frame trace to the run log.
std::optional<QByteArray> sendFrame(const ConfigEntry &entry, const QByteArray &payload = {});

// The dry-run form of sendFrame: the frame with its checksum as hex text.
QString sendFrameDryRun(const ConfigEntry &entry, const QByteArray &payload);

// Appends the checksum and sends until the answer is exactly "ACK<id>",
// at most 60 times; in debug mode the first attempt succeeds.
bool sendAcked(const ConfigEntry &entry, QByteArray payload);

// Appends the checksum and sends until the answer carries valid check bytes
// (and exactly dataLength data bytes, when given), at most retries + 1 times.
// Returns the answer's data bytes.
std::optional<QByteArray> sendChecksumed(const ConfigEntry &entry, QByteArray payload,
                                         int retries = 20, std::optional<int> dataLength = std::nullopt);

// The session's line is gone (none was opened, or its device vanished):
// nothing sent on it can be answered.
bool lineLost();
// What the user is told about the session's lost line: why, when the line
// knows (a peer that flooded it, a serial server whose port is taken), else
// "UART disconnected!".
UiText lostLineText();

struct TimeAndDate {
    QDateTime time;
    QByteArray payload;
};
// The time-and-date payload for now, without sending it.
TimeAndDate currentTimeAndDate();
// Sends the current time and date; its acknowledgement is not looked at.
void sendCurrentTimeAndDate();

// The status restartBoard begins with: where an operation's bar enters its restart.
UiText restartingText();
// Resets the converter (four reset frames) and ramps the progress while it
// restarts. False, with its own status in place of "Done!", when the line was
// lost meanwhile: whether the converter restarted is not known.
bool restartBoard(const std::function<void(const UiText &)> &statusCallback,
                  const std::function<void(int)> &progressCallback);
