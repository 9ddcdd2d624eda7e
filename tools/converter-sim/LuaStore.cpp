/*
 * Passes the Lua image through one scratchpad: write fills it and moveToFlash copies its front
 * into an image the caller owns, while loadFromFlash and read bring stored bytes back. A request
 * reaching past the end is refused before anything changes.
 */
#include "LuaStore.h"

namespace sim {

LuaStore::LuaStore()
    : scratchpad_(ScratchpadSize, '\xFF')
{
}

bool LuaStore::write(int offset, const QByteArray &bytes)
{
    if (offset + bytes.size() > ScratchpadSize)
        return false;
    scratchpad_.replace(offset, bytes.size(), bytes);
    return true;
}

bool LuaStore::moveToFlash(QByteArray &image, int pad, int validLength) const
{
    const int start = pad * ScratchpadSize;
    if (validLength < 1 || validLength > ScratchpadSize || start + validLength > AreaSize)
        return false;
    // Pad 2 with 10 valid bytes starts at 256: a longer image is cut there, a shorter one filled
    // with 0xFF, and 266 bytes result.
    image = image.left(start);
    image += QByteArray(start - image.size(), '\xFF') + scratchpad_.left(validLength);
    return true;
}

bool LuaStore::loadFromFlash(const QByteArray &image, int pad)
{
    const int start = pad * ScratchpadSize;
    if (start >= AreaSize)
        return false;
    const QByteArray stored = image.mid(start, ScratchpadSize);
    scratchpad_ = stored + QByteArray(ScratchpadSize - stored.size(), '\xFF');
    return true;
}

std::optional<QByteArray> LuaStore::read(int offset, int length) const
{
    if (offset + length > ScratchpadSize)
        return std::nullopt;
    return scratchpad_.mid(offset, length);
}

} // namespace sim
