/*
 * Carries out the sections of a load as exchanges on a session and returns plain bytes, records or
 * text. Fixed blocks are fetched whole through readPart, while the request and response tables are
 * walked by code that asks for parts through a callback. A failed read does not abort a section
 * with an error: it returns what it has, and the sections given a readFailed pointer set it. The
 * Lua script takes two steps for each scratchpad: the converter is told to load it, then its
 * chunks are read into a collector until the script ends.
 */
#include "DeviceReads.h"

#include "Compatibility.h"
#include "IdentityRecord.h"
#include "LuaReadBack.h"
#include "LuaStatusRecord.h"
#include "ReadRequests.h"
#include "TableWalks.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "base/StopRequest.h"
#include "link/FrameExchange.h"

namespace devicereads {

namespace {

constexpr int COMPATIBILITY_RETRIES = 10;
constexpr int LUA_PROGRESS_START = 50;
// 100 would hide the progress bar in the middle of a long read-back.
constexpr int LUA_PROGRESS_LAST = 99;

// Answers of any other length than asked for belong to some other request.
Result<QByteArray> readPart(ConverterSession &session, const ConfigEntry &block, int offset, int count)
{
    return sendChecksumed(session, CFGMGR_FRAME_CMD_GET_FRAME, blockReadRequest(block.id, offset, count),
                          timing::CHECKSUMED_RETRIES, count);
}

} // namespace

IdentityRead readIdentity(ConverterSession &session, const Progress &progress)
{
    IdentityRead identity;
    for (int piece = 0; piece < IDENTITY_PIECES; ++piece) {
        const Result<QByteArray> bytes = sendChecksumed(session, CFGMGR_FRAME_CMD_IDS, identityPieceRequest(piece),
                                                        timing::CHECKSUMED_RETRIES, IDENTITY_PIECE_SIZE);
        // The piece goes through identityPieceLogText because later pieces hold session keys,
        // which must stay out of the log.
        if (isDebug())
            print("Fragment id ", piece, ": ", bytes ? identityPieceLogText(piece, *bytes) : QStringLiteral("-1"));
        if (!bytes) {
            // Stops at the first failure: a field is found by its offset, so appending later
            // pieces after a gap would shift them into the wrong fields.
            identity.end = bytes;
            break;
        }
        identity.bytes += *bytes;
        // Eleven pieces move the progress from 0 to 50.
        progress(5 * piece);
    }
    return identity;
}

std::optional<quint32> readCompatibility(ConverterSession &session)
{
    const Result<QByteArray> answer =
        sendChecksumed(session, CFGMGR_FRAME_CMD_GET_COMPATIBILITY, compatibilityRequest(), COMPATIBILITY_RETRIES);
    // Silence and an unusable answer both give nothing; only the latter is logged here.
    if (!answer)
        return std::nullopt;
    QString problem;
    const std::optional<quint32> value = compatFromAnswer(*answer, &problem);
    if (!value)
        print("CFGMGR_FRAME_CMD_GET_COMPATIBILITY: ", problem);
    return value;
}

QByteArray readWholeBlock(ConverterSession &session, const ConfigEntry &block)
{
    const Result<QByteArray> whole = readPart(session, block, 0, block.size);
    // The kind of failure is dropped, so a caller that must tell a lost line from a silent
    // converter has to check the session afterwards.
    return whole ? *whole : QByteArray();
}

namespace {

// Reads parts of `block`, noting a read that went unanswered.
BlockPartReader partReader(ConverterSession &session, const ConfigEntry &block, bool *readFailed)
{
    // Holds references to the session and the block and the caller's pointer, so the reader must
    // not outlive them; both walks use it up within their own call.
    return [&session, &block, readFailed](int offset, int count) -> std::optional<QByteArray> {
        const Result<QByteArray> part = readPart(session, block, offset, count);
        // The flag is only ever set here, never cleared, so the caller must start it at false.
        if (!part) {
            *readFailed = true;
            return std::nullopt;
        }
        return *part;
    };
}

} // namespace

QList<StoredRequest> walkRequests(ConverterSession &session, const ConfigEntry &table, bool *readFailed)
{
    return walkRequestTable(table.size, partReader(session, table, readFailed));
}

std::optional<QList<StoredResponse>> walkResponses(ConverterSession &session, const ConfigEntry &list,
                                                   bool *readFailed)
{
    return walkResponseList(list.size, partReader(session, list, readFailed));
}

QByteArray readLuaStatus(ConverterSession &session, bool *readFailed)
{
    const QByteArray stored = readWholeBlock(session, CFGMGR_FRAME_CMD_LUA_STATUS);
    if (stored.isEmpty())
        *readFailed = true;
    // A failed or short read becomes zeros, whose use flag of 0 makes the load skip the script.
    return stored.size() < LUA_STATUS_SIZE ? QByteArray(LUA_STATUS_SIZE, '\0') : normalizedLuaStatus(stored);
}

std::optional<QByteArray> readLuaCode(ConverterSession &session, const Progress &progress, const Status &status,
                                      bool *readFailed)
{
    LuaSourceCollector collector;
    bool chunkFailed = false;
    int unloadedInARow = 0;
    int pad = 0;
    // Ends when the collector has the whole script, a chunk read fails or the scratchpads run out.
    for (; pad < MAX_LUA_SCRATCHPADS && !chunkFailed && !collector.ended(); ++pad) {
        if (stoprequest::stopRequested()) {
            print("Lua read-back stopped at scratchpad ", pad);
            return std::nullopt;
        }
        // The scratchpad may hold this part all the same: read it anyway,
        // unless the converter has stopped loading scratchpads at all.
        if (sendAcked(session, CFGMGR_FRAME_CMD_READ_LUA, luaScratchpadRequest(pad))) {
            // Only failures in a row count; one scratchpad that loads starts the count afresh.
            unloadedInARow = 0;
        } else {
            status(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Request not sent!")));
            if (++unloadedInARow == MAX_UNLOADED_SCRATCHPADS_IN_A_ROW) {
                // The first of the run: three failures ending at scratchpad 6 give 6 - 3 + 1 = 4.
                print("Lua read-back ends: scratchpads ", pad - unloadedInARow + 1, " to ", pad, " were not loaded");
                *readFailed = true;
                break;
            }
        }
        for (int chunk = 0; chunk < CHUNKS_PER_SCRATCHPAD && !collector.ended(); ++chunk) {
            const Result<QByteArray> bytes = sendChecksumed(session, CFGMGR_FRAME_CMD_READ_SCRATCHPAD,
                                                            scratchpadChunkRequest(chunk), timing::CHECKSUMED_RETRIES,
                                                            CHUNK_SIZE);
            if (!bytes) {
                // Ends both loops, but the text collected so far is still returned, with
                // *readFailed set below.
                chunkFailed = true;
                break;
            }
            QString problem;
            // Data the collector refuses discards the whole script, without setting *readFailed:
            // the converter did answer.
            if (!collector.take(*bytes, &problem)) {
                print("Exception while loading Lua code: ", problem);
                return std::nullopt;
            }
        }
        // Scratchpad 0 gives 50 and scratchpad 49 gives 99, where it stays.
        progress(qMin(LUA_PROGRESS_START + pad, LUA_PROGRESS_LAST));
    }
    if (chunkFailed)
        *readFailed = true;
    if (pad == MAX_LUA_SCRATCHPADS && !collector.ended())
        print("Lua read-back ends at the size of the converter's flash without the end of the script");
    return collector.source();
}

} // namespace devicereads
