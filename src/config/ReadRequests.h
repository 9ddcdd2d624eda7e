#pragma once

#include <QByteArray>

// Payloads of the reader's requests (their checksum is added when sent).

// Get frame: [block id, offset (16 bit), count (16 bit)].
QByteArray blockReadRequest(int blockId, int offset, int count);
// Get IDs: the 4 identity bytes of piece n.
QByteArray identityPieceRequest(int piece);
// Get device compatibility variable.
QByteArray compatibilityRequest();
// Read Lua script: have the converter load scratchpad n of its Lua image.
QByteArray luaScratchpadRequest(int scratchpad);
// Read from scratchpad: chunk i of the loaded scratchpad.
QByteArray scratchpadChunkRequest(int chunk);
