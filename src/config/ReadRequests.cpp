/*
 * Builds the payloads of the read requests. They are five bytes long, filled up with zeros where
 * needed, except the three bytes that select a Lua scratchpad.
 */
#include "ReadRequests.h"

#include "ByteFields.h"
#include "IdentityRecord.h"
#include "link/FrameCatalogue.h"

// Block 3, offset 256, count 16 gives 03 00 01 10 00.
QByteArray blockReadRequest(int blockId, int offset, int count)
{
    return QByteArray() + lowByte(blockId) + littleEndian(offset, 2) + littleEndian(count, 2);
}

// The converter is given a byte offset, not the piece number: piece 2 starts at byte 8.
QByteArray identityPieceRequest(int piece)
{
    return QByteArray() + lowByte(piece * IDENTITY_PIECE_SIZE) + lowByte(IDENTITY_PIECE_SIZE) + QByteArray(3, '\0');
}

QByteArray compatibilityRequest() { return QByteArray(5, '\0'); }

QByteArray luaScratchpadRequest(int scratchpad) { return QByteArray() + '\0' + littleEndian(scratchpad, 2); }

// The offset has a single byte, so chunk * CHUNK_SIZE must stay below 256.
QByteArray scratchpadChunkRequest(int chunk)
{
    return QByteArray() + lowByte(chunk * CHUNK_SIZE) + lowByte(CHUNK_SIZE) + QByteArray(3, '\0');
}
