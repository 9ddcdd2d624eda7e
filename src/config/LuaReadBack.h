#pragma once

#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QString>

// The Lua source kept in the converter's Lua image (escape header FE FE FE FE,
// bytecode length, bytecode, source text, NUL), read back in scratchpads.

// No image is larger than the converter's whole application flash (122 pages
// of 2048 bytes), so a read-back that finds no NUL stops after this many
// scratchpads at the latest.
constexpr int CONVERTER_FLASH_SIZE = 122 * 2048;
constexpr int MAX_LUA_SCRATCHPADS = CONVERTER_FLASH_SIZE / SCRATCHPAD_SIZE;
constexpr int CHUNKS_PER_SCRATCHPAD = SCRATCHPAD_SIZE / CHUNK_SIZE;
// A converter that loads none of these scratchpads in a row has no more to give.
constexpr int MAX_UNLOADED_SCRATCHPADS_IN_A_ROW = 3;

// Gathers the source text from the image's chunks, in order.
class LuaSourceCollector {
public:
    // False, with the reason in `problem`, for a chunk that cannot be used.
    bool take(const QByteArray &chunk, QString *problem);
    // The NUL after the source has been reached, or erased flash (a chunk
    // all 0xFF) where the source should be: no script is stored, or only
    // the part of one before an upload stopped.
    bool ended() const { return m_ended; }
    QByteArray source() const { return m_source; }

private:
    bool m_firstTaken = false;
    quint64 m_skip = 0;  // header and bytecode bytes still to drop
    bool m_ended = false;
    QByteArray m_source;
};

// The source as text: the upload sends it as UTF-8, so it is decoded as
// such. Bytes that are not UTF-8 (a script another tool stored) are shown by
// the answer rule instead, each byte from 0x80 as two hex digits, so that no
// byte is silently lost.
QString luaSourceText(const QByteArray &source);
