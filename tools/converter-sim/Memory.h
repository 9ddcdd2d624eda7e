#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The converter's configuration area: its blocks, identity, compatibility
// value, stored Lua image and the last time it was given. An unconfigured
// converter holds 0xFF everywhere.
namespace sim {

enum class Block { Connection, Requests, Responses, Timing, Lora, Nbiot, LuaStatus };

struct BlockLayout {
    Block block;
    int size;
    quint8 mbusId;  // id on M-Bus converters and on every other variant
    quint8 rs485Id; // id on RS485 converters; the same memory
};

constexpr int BlockCount = 7;
const std::array<BlockLayout, BlockCount> &blockLayouts();
const BlockLayout &blockLayout(Block block);

// Block named by a write or a block read; both bus variants' ids lead to
// the same block. The wireless M-Bus response list (7) shares the memory
// of the response list, so reads of it are served from there.
std::optional<Block> blockForId(quint8 id, bool forRead);

constexpr int IdentitySize = 44;

struct Memory {
    Memory();

    QByteArray &block(Block block) { return blocks[static_cast<size_t>(block)]; }
    const QByteArray &block(Block block) const { return blocks[static_cast<size_t>(block)]; }

    std::array<QByteArray, BlockCount> blocks;
    QByteArray identity;
    std::optional<quint32> compatibility; // none: derived from the mode
    QByteArray luaImage;                  // bytes moved to flash so far
    QString timeSet;                      // "yyyy-MM-ddTHH:mm:ss", empty until set
};

// Hardware option bits of a converter of that mode, used until a state
// gives a value of its own.
quint32 defaultCompatibility(const QString &mode, bool nbiot);

} // namespace sim
