#include "DeviceReads.h"

#include "Compatibility.h"
#include "IdentityRecord.h"
#include "LuaReadBack.h"
#include "LuaStatusRecord.h"
#include "ReadRequests.h"
#include "TableRecords.h"
#include "TextRules.h"
#include "base/RunLog.h"
#include "base/StopRequest.h"
#include "link/FrameExchange.h"

namespace devicereads {

namespace {

constexpr int COMPATIBILITY_RETRIES = 10;
constexpr int LUA_PROGRESS_START = 50;
// 100 would hide the progress bar in the middle of a long read-back.
constexpr int LUA_PROGRESS_LAST = 99;

std::optional<QByteArray> readPart(const ConfigEntry &block, int offset, int count)
{
    return sendChecksumed(CFGMGR_FRAME_CMD_GET_FRAME, blockReadRequest(block.id, offset, count));
}

} // namespace

QByteArray readIdentity(const Progress &progress)
{
    QByteArray identity;
    for (int piece = 0; piece < IDENTITY_PIECES; ++piece) {
        const std::optional<QByteArray> bytes = sendChecksumed(CFGMGR_FRAME_CMD_IDS, identityPieceRequest(piece));
        if (isDebug())
            print("Fragment id ", piece, ": ", bytes ? identityPieceLogText(piece, *bytes) : QStringLiteral("-1"));
        if (!bytes)
            break;
        identity += *bytes;
        progress(5 * piece);
    }
    return identity;
}

std::optional<quint32> readCompatibility()
{
    const std::optional<QByteArray> answer =
        sendChecksumed(CFGMGR_FRAME_CMD_GET_COMPATIBILITY, compatibilityRequest(), COMPATIBILITY_RETRIES);
    if (!answer)
        return std::nullopt;
    QString problem;
    const std::optional<quint32> value = compatFromAnswer(*answer, &problem);
    if (!value)
        print("CFGMGR_FRAME_CMD_GET_COMPATIBILITY: ", problem);
    return value;
}

QByteArray readWholeBlock(const ConfigEntry &block) { return readPart(block, 0, block.size).value_or(QByteArray()); }

QList<StoredRequest> walkRequests(const ConfigEntry &table)
{
    QList<StoredRequest> rows;
    for (int at = 0; at < table.size;) {
        const std::optional<QByteArray> length = readPart(table, at, 1);
        if (!length)
            break;
        if (length->isEmpty()) {
            print("[Request table] No request received!");
            break;
        }
        const int n = static_cast<quint8>(length->at(0));
        if (n == 0 || n > MAX_STORED_REQUEST_LENGTH) {
            print(QStringLiteral("[Request table] Request length %1 out of range <1; %2>").arg(n).arg(MAX_STORED_REQUEST_LENGTH));
            break;
        }
        if (at + 1 + n > table.size) {
            print(QStringLiteral("[Request table] Request length %1 at %2 reaches past the end of the table").arg(n).arg(at));
            break;
        }
        const std::optional<QByteArray> body = readPart(table, at + 1, n);
        if (!body)
            break;
        rows << StoredRequest{rows.size(), toHexString(*body)};
        at += n + 1;
    }
    return rows;
}

std::optional<QList<StoredResponse>> walkResponses(const ConfigEntry &list)
{
    QList<StoredResponse> rows;
    for (int at = 0; at + RESPONSE_RECORD_SIZE <= list.size; at += RESPONSE_RECORD_SIZE) {
        const std::optional<QByteArray> record = readPart(list, at, RESPONSE_RECORD_SIZE);
        if (!record)
            break;
        if (record->isEmpty()) {
            print("Exception while loading responses: ", QStringLiteral("no data for the record at %1").arg(at));
            return std::nullopt;
        }
        if (static_cast<quint8>(record->at(0)) > LAST_REQUEST_NUMBER)
            break;
        if (record->size() < RESPONSE_RECORD_SIZE) {
            print("Exception while loading responses: ",
                  QStringLiteral("the record at %1 has only %2 bytes").arg(at).arg(record->size()));
            return std::nullopt;
        }
        rows << StoredResponse{rows.size(), *record};
    }
    return rows;
}

QByteArray readLuaStatus()
{
    const QByteArray stored = readWholeBlock(CFGMGR_FRAME_CMD_LUA_STATUS);
    return stored.size() < LUA_STATUS_SIZE ? QByteArray(LUA_STATUS_SIZE, '\0') : normalizedLuaStatus(stored);
}

std::optional<QByteArray> readLuaCode(const Progress &progress, const Status &status)
{
    LuaSourceCollector collector;
    bool readFailed = false;
    for (int pad = 0; pad < MAX_LUA_SCRATCHPADS && !readFailed && !collector.ended(); ++pad) {
        if (stoprequest::stopRequested()) {
            print("Lua read-back stopped at scratchpad ", pad);
            return std::nullopt;
        }
        // The scratchpad may hold this part all the same: read it anyway.
        if (!sendAcked(CFGMGR_FRAME_CMD_READ_LUA, luaScratchpadRequest(pad)))
            status(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request not sent!")));
        for (int chunk = 0; chunk < CHUNKS_PER_SCRATCHPAD && !collector.ended(); ++chunk) {
            const std::optional<QByteArray> bytes =
                sendChecksumed(CFGMGR_FRAME_CMD_READ_SCRATCHPAD, scratchpadChunkRequest(chunk));
            if (!bytes) {
                readFailed = true;
                break;
            }
            QString problem;
            if (!collector.take(*bytes, &problem)) {
                print("Exception while loading Lua code: ", problem);
                return std::nullopt;
            }
        }
        progress(qMin(LUA_PROGRESS_START + pad, LUA_PROGRESS_LAST));
    }
    return collector.source();
}

} // namespace devicereads
