#pragma once

#include <QByteArray>

#include <optional>

// The 128-byte scratchpad through which the Lua image travels in both
// directions, and the flash area that keeps the image. The image is kept
// as far as it was written; flash behind it reads 0xFF.
namespace sim {

class LuaStore {
public:
    static constexpr int ScratchpadSize = 128;
    static constexpr int AreaSize = 16 * 1024;

    LuaStore();

    // Frame 14: bytes into the scratchpad at offset.
    bool write(int offset, const QByteArray &bytes);
    // Frame 16: the first validLength scratchpad bytes become scratchpad
    // `pad` of the image, which then ends there; pad 0 starts a new image.
    bool moveToFlash(QByteArray &image, int pad, int validLength) const;
    // Frame 17: scratchpad `pad` of the image into the scratchpad.
    bool loadFromFlash(const QByteArray &image, int pad);
    // Frame 15.
    std::optional<QByteArray> read(int offset, int length) const;

private:
    QByteArray scratchpad_;
};

} // namespace sim
