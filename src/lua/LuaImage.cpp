/*
 * Builds the byte image of a compiled script and cuts it into the frames that carry it to the
 * converter. assembleLuaImage makes the image, joinFragments can extend one that ends with its
 * NUL, and cutIntoFrames turns the result into write and move frames. luaFrameDescription works
 * out a frame's role from its index alone, so it depends on the exact order that cutIntoFrames
 * produces.
 */
#include "LuaImage.h"

#include "link/FrameCodec.h"
#include "link/FrameExchange.h"

#include <QFile>

namespace {

const QByteArray ESCAPE_HEADER(4, '\xFE');
constexpr int FRAGMENTS_ALIGNMENT = 4;

// Lowest byte first: 300 in 2 bytes becomes 2C 01.
QByteArray littleEndian(quint64 value, int size)
{
    QByteArray bytes;
    for (int n = 0; n < size; ++n)
        bytes.append(static_cast<char>(getByte(value, n)));
    return bytes;
}

} // namespace

QByteArray assembleLuaImage(const QByteArray &bytecode, const std::optional<QByteArray> &source)
{
    // The length field counts the bytecode alone, not the header, the source or the NUL. With 10
    // bytes of bytecode and 5 of source the field holds 10 and the image has 24 bytes.
    QByteArray image = ESCAPE_HEADER + littleEndian(static_cast<quint64>(bytecode.size()), 4) + bytecode;
    if (source)
        image += *source + '\0';
    return image;
}

QByteArray joinFragments(QByteArray image, const QByteArray &fragments)
{
    // The outer remainder turns a padding of 4 into 0. An image of 22 bytes gets 2 blanks: 21
    // without its NUL, plus 2, plus the NUL makes 24.
    const int padding = (FRAGMENTS_ALIGNMENT - image.size() % FRAGMENTS_ALIGNMENT) % FRAGMENTS_ALIGNMENT;
    // Removes the last byte without looking at it, so an image without a closing NUL would lose
    // real data.
    image.chop(1);
    return image + QByteArray(padding, ' ') + '\0' + fragments;
}

FragmentsFile readFragmentsFile()
{
    QFile file(FRAGMENTS_FILE);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    return {file.readAll(), {}};
}

QList<LuaFrame> cutIntoFrames(const QByteArray &image)
{
    QList<LuaFrame> frames;
    // Rounds up: 300 bytes need 3 scratchpads of 128, the last with 44 valid bytes. An empty image
    // gives no frames.
    const int scratchpads = (image.size() + SCRATCHPAD_SIZE - 1) / SCRATCHPAD_SIZE;
    for (int pad = 0; pad < scratchpads; ++pad) {
        QByteArray filled = image.mid(pad * SCRATCHPAD_SIZE, SCRATCHPAD_SIZE);
        const int valid = filled.size();
        filled.append(QByteArray(SCRATCHPAD_SIZE - valid, '\0'));
        for (int offset = 0; offset < SCRATCHPAD_SIZE; offset += CHUNK_SIZE) {
            QByteArray payload;
            payload.append(static_cast<char>(offset));
            payload.append(static_cast<char>(CHUNK_SIZE));
            frames.append({CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD, payload + filled.mid(offset, CHUNK_SIZE)});
        }
        // Carries the scratchpad's number and its count of image bytes, without the zero fill.
        frames.append({CFGMGR_FRAME_CMD_FLASH_LUA, QByteArray(1, '\0') + littleEndian(static_cast<quint64>(pad), 2)
                                                       + littleEndian(static_cast<quint64>(valid), 2)});
    }
    return frames;
}

QString luaFrameDescription(int index)
{
    // With 5 frames per scratchpad, index 7 is part 2 of fragment 1 and index 9 is its move frame.
    const int pad = index / FRAMES_PER_SCRATCHPAD;
    const int part = index % FRAMES_PER_SCRATCHPAD;
    if (part == FRAMES_PER_SCRATCHPAD - 1)
        return QStringLiteral("Move %1. fragment from scratchpad to FLASH").arg(pad);
    return QStringLiteral("Write %1. part of %2. fragment to scratchpad").arg(part).arg(pad);
}

QStringList luaDryRunList(const QList<LuaFrame> &frames)
{
    QStringList items;
    for (int k = 0; k < frames.size(); ++k) {
        items << QStringLiteral("CMT|") + luaFrameDescription(k);
        items << sendFrameDryRun(frames.at(k).entry, frames.at(k).payload);
    }
    return items;
}
