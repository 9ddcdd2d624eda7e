/*
 * Maps frame ids to memory blocks through one static table of sizes and ids, which also sizes the
 * blocks of a new, unconfigured memory. The default compatibility value is worked out apart from
 * it, from mode and radio.
 */
#include "Memory.h"

namespace sim {

const std::array<BlockLayout, BlockCount> &blockLayouts()
{
    // Rows must stay in the order of the Block enumerators, since blockLayout uses the
    // enumerator's value as the index.
    static const std::array<BlockLayout, BlockCount> layouts{{
        {Block::Connection, 10, 1, 4},
        {Block::Requests, 768, 5, 9},
        {Block::Responses, 192, 6, 10},
        {Block::Timing, 2, 2, 2},
        {Block::Lora, 4, 3, 3},
        {Block::Nbiot, 8, 32, 32},
        {Block::LuaStatus, 2, 19, 19},
    }};
    return layouts;
}

const BlockLayout &blockLayout(Block block)
{
    return blockLayouts()[static_cast<size_t>(block)];
}

std::optional<Block> blockForId(quint8 id, bool forRead)
{
    constexpr quint8 WmbusResponsesId = 7;
    // A write to 7 matches no row below and gives nothing.
    if (forRead && id == WmbusResponsesId)
        return Block::Responses;
    for (const BlockLayout &layout : blockLayouts()) {
        if (layout.mbusId == id || layout.rs485Id == id)
            return layout.block;
    }
    return std::nullopt;
}

Memory::Memory()
    : identity(IdentitySize, '\xFF')
{
    for (const BlockLayout &layout : blockLayouts())
        block(layout.block) = QByteArray(layout.size, '\xFF');
}

quint32 defaultCompatibility(const QString &mode, bool nbiot)
{
    constexpr quint32 LoraWan = 1u << 3;
    constexpr quint32 NbIot = 1u << 4;
    quint32 bus = 0;
    if (mode == QLatin1String("MBUS"))
        bus = 1u << 0;
    else if (mode == QLatin1String("RS485"))
        bus = 1u << 1;
    else if (mode == QLatin1String("WMBUS"))
        bus = 1u << 2;
    else if (mode == QLatin1String("S0"))
        bus = 1u << 5;
    else if (mode == QLatin1String("DALI"))
        bus = 1u << 10;
    // MBUS without NB-IoT gives 1 + 8 = 9; a mode not listed above, such as BOOT, adds no bus bit
    // and gives 8.
    return bus | (nbiot ? NbIot : LoraWan);
}

} // namespace sim
