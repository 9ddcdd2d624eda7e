#pragma once

#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QString>

// The Lua source kept in the converter's Lua image (escape header FE FE FE FE,
// bytecode length, bytecode, source text, NUL), read back in scratchpads.

// Scratchpad numbers are 16-bit, so no image the converter holds reaches
// past this many scratchpads; a read-back that finds no NUL stops here.
constexpr int MAX_LUA_SCRATCHPADS = 0x10000;
constexpr int CHUNKS_PER_SCRATCHPAD = SCRATCHPAD_SIZE / CHUNK_SIZE;

// Gathers the source text from the image's chunks, in order.
class LuaSourceCollector {
public:
    // False, with the reason in `problem`, for a chunk that cannot be used.
    bool take(const QByteArray &chunk, QString *problem);
    // The NUL after the source has been reached.
    bool ended() const { return m_ended; }
    QByteArray source() const { return m_source; }

private:
    bool m_firstTaken = false;
    quint64 m_skip = 0;  // header and bytecode bytes still to drop
    bool m_ended = false;
    QByteArray m_source;
};
