/*
 * Answers configuration frames from the converter's memory. A frame's length is worked out from
 * its id, its checksum is verified, and then it either reads a range back or goes to store(),
 * which changes memory and earns an acknowledgement. An empty result means no answer, and that is
 * how unknown ids, bad checksums and refused writes all end.
 */
#include "ConfigHandler.h"

#include "Protocol.h"
#include "Tables.h"

#include <optional>

namespace sim {

namespace {

enum Id : quint8 {
    GetFrame = 8,
    GetIds = 13,
    WriteScratchpad = 14,
    ReadScratchpad = 15,
    FlashLua = 16,
    ReadLua = 17,
    SetTime = 20,
    SetDevAddr = 27,
    GetCompatibility = 31,
};

int byteAt(const QByteArray &bytes, int at)
{
    return static_cast<quint8>(bytes.at(at));
}

// Low byte first: the bytes 34 12 give 0x1234.
int word(const QByteArray &bytes, int at)
{
    return byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8);
}

// Length of the payload in front of the checksum byte, by frame id.
std::optional<int> payloadLength(quint8 id, const QByteArray &payload)
{
    switch (id) {
    // The length byte is used before the checksum can be verified, so it is limited here. A body
    // of 10 bytes gives 12 with the two bytes in front.
    case 5: case 9:
        // [number, length, body]; length 0 is the end entry
        if (byteAt(payload, 1) > tables::MaxRequestBody)
            return std::nullopt;
        return 2 + byteAt(payload, 1);
    case WriteScratchpad:
        if (byteAt(payload, 1) > protocol::PayloadSpace - 3)
            return std::nullopt;
        return 2 + byteAt(payload, 1);
    case 6: case 10: case 27: return 4;
    case 19: case 2: return 2;
    case 3: return 4;
    case 32: return 8;
    case 1: case 4: return 10;
    case SetTime: return 12;
    case ReadLua: return 3;
    case FlashLua: case GetFrame: case GetIds: case ReadScratchpad: case GetCompatibility:
        return 5;
    default:
        return std::nullopt;
    }
}

// [offset, length, ...] into `source`; nothing when it reaches past its end.
QByteArray readRange(const QByteArray &source, int offset, int length)
{
    // A range may end exactly at the end of the source: with 10 bytes, offset 8 and length 2 work,
    // but length 3 gets nothing, not a shortened answer.
    if (offset + length > source.size())
        return {};
    return protocol::checksummed(source.mid(offset, length));
}

QString timeText(const QByteArray &data)
{
    // Six words, low byte first, fill the 12 bytes that payloadLength demands for SetTime.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", word(data, 0), word(data, 2),
                             word(data, 4), word(data, 6), word(data, 8), word(data, 10));
}

} // namespace

ConfigHandler::ConfigHandler(Memory &memory)
    : memory_(memory)
{
}

QByteArray ConfigHandler::answer(quint8 id, const QByteArray &payload, const QString &mode, bool nbiot)
{
    const std::optional<int> length = payloadLength(id, payload);
    if (!length)
        return {};
    const QByteArray data = payload.left(*length);
    // The payload must hold at least one byte more than the length, the checksum. It covers the id
    // as well: data 00 04 00 00 00 with id 13 needs 4 + 13 = 0x11.
    if (static_cast<quint8>(payload.at(*length)) != static_cast<quint8>(protocol::byteSum(data) + id))
        return {};

    switch (id) {
    case GetFrame:
        return readBlock(data);
    case GetIds:
        return readRange(memory_.identity, byteAt(data, 0), byteAt(data, 1));
    case ReadScratchpad: {
        const std::optional<QByteArray> bytes = lua_.read(byteAt(data, 0), byteAt(data, 1));
        // An optional keeps a refused read, which gets no answer, apart from a read that
        // succeeded.
        return bytes ? protocol::checksummed(*bytes) : QByteArray();
    }
    case GetCompatibility: {
        // A preset answer wins and is sent as it is. Next comes the value in memory, and the
        // default for mode and nbiot is used only when memory has none.
        if (!compatibilityAnswer_.isEmpty())
            return protocol::checksummed(compatibilityAnswer_);
        const quint32 value = memory_.compatibility.value_or(defaultCompatibility(mode, nbiot));
        // Four hex digits, filled with zeros: 0x1A gives HW_001A_V1.
        return protocol::checksummed(
            QStringLiteral("HW_%1_V1").arg(value, 4, 16, QLatin1Char('0')).toUpper().toLatin1());
    }
    default:
        return store(id, data) ? protocol::ack(id) : QByteArray();
    }
}

bool ConfigHandler::store(quint8 id, const QByteArray &data)
{
    switch (id) {
    case SetTime:
        memory_.timeSet = timeText(data);
        return true;
    case SetDevAddr:
        // Sent most significant byte first, which is the identity's order.
        memory_.identity.replace(0, data.size(), data);
        return true;
    case WriteScratchpad:
        // The first two bytes are the offset and the length; payloadLength has already cut the
        // data to that length, so the rest is the body.
        return lua_.write(byteAt(data, 0), data.mid(2));
    case FlashLua:
        return lua_.moveToFlash(memory_.luaImage, word(data, 1), word(data, 3));
    case ReadLua:
        return lua_.loadFromFlash(memory_.luaImage, word(data, 1));
    default:
        break;
    }
    const std::optional<Block> block = blockForId(id, false);
    if (!block)
        return false;
    switch (*block) {
    // Requests and responses arrive one entry per frame and are merged into their table. Other
    // blocks come whole and replace the old content.
    case Block::Requests:
        return tables::writeRequestEntry(memory_.block(*block), data);
    case Block::Responses:
        return tables::writeResponseEntry(memory_.block(*block), data);
    default:
        memory_.block(*block) = data;
        return true;
    }
}

QByteArray ConfigHandler::readBlock(const QByteArray &data) const
{
    // The first data byte is itself a frame id and names the block to read; offset and length
    // follow as words.
    const std::optional<Block> block = blockForId(static_cast<quint8>(data.at(0)), true);
    if (!block)
        return {};
    return readRange(memory_.block(*block), word(data, 1), word(data, 3));
}

} // namespace sim
