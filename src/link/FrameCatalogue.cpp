/*
 * Defines the CONFIG frame kinds and builds one id table per bus from them. The kinds that depend
 * on the bus come from busEntries, idMapFor joins them with the fixed ones, and findCfgEntry
 * searches the table that listCfgEntries picks. The tables copy the constants above them, which
 * are set up during static initialization, so no other source file's static initializer may ask
 * for a table.
 */
#include "FrameCatalogue.h"


const ConfigEntry CFGMGR_FRAME_TIMING{2, 0x440, 2, QStringLiteral("Timing")};
const ConfigEntry CFGMGR_FRAME_LORA{3, 0x480, 4, QStringLiteral("LoRa")};
const ConfigEntry CFGMGR_FRAME_WMBUS_ANS_SCATTER_LIST{7, 0x340, 192, QString()};
const ConfigEntry CFGMGR_FRAME_CMD_GET_FRAME{8, 0x480, 0, QStringLiteral("Get frame")};
const ConfigEntry CFGMGR_FRAME_CMD_IDS{13, 0x488, 0, QStringLiteral("Get IDs")};
const ConfigEntry CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD{14, 0x4EC, 0, QStringLiteral("Write to scratchpad")};
const ConfigEntry CFGMGR_FRAME_CMD_READ_SCRATCHPAD{15, 0x4EC, 0, QStringLiteral("Read from scratchpad")};
const ConfigEntry CFGMGR_FRAME_CMD_FLASH_LUA{16, 0x4EC, 0, QStringLiteral("Move Lua script from scratchpad to flash")};
const ConfigEntry CFGMGR_FRAME_CMD_READ_LUA{17, 0x4EC, 0, QStringLiteral("Read Lua script")};
const ConfigEntry CFGMGR_FRAME_CMD_DEBUG_LUA{18, 0x4EC, 0, QStringLiteral("Activate Lua interactive mode")};
const ConfigEntry CFGMGR_FRAME_CMD_LUA_STATUS{19, 0x4EC, 2, QStringLiteral("Lua status")};
const ConfigEntry CFGMGR_FRAME_CMD_SET_TIME_DATE{20, 0x4F0, 0, QStringLiteral("Set time and date")};
const ConfigEntry CFGMGR_FRAME_SET_LORA_DEV_ADDR{27, 0x4F0, 0, QStringLiteral("Set Lora DEVADDR")};
const ConfigEntry CFGMGR_FRAME_CMD_GET_COMPATIBILITY{31, 0x4F4, 0, QStringLiteral("Get device compatibility variable")};
const ConfigEntry CFGMGR_FRAME_NBIOT{32, 0x4F4, 8, QStringLiteral("NBIoT")};
const ConfigEntry CFGMGR_FRAME_CMD_RESET{254, 0x4F0, 0, QStringLiteral("Reset the board")};
const ConfigEntry CFGMGR_FRAME_CMD_PING{255, 0x4F0, 0, QStringLiteral("Ping")};

// Both buses use the same three blocks and differ in ids and names only. The blocks adjoin:
// requests start at 0x040 and take 768 (0x300) bytes, so responses start at 0x340.
BusEntries busEntries(BusVariant variant)
{
    if (variant == BusVariant::Rs485)
        return {{4, 0x000, 10, QStringLiteral("General RS485 settings")},
                {9, 0x040, 768, QStringLiteral("RS485 requests")},
                {10, 0x340, 192, QStringLiteral("RS485 responses")}};
    return {{1, 0x000, 10, QStringLiteral("General MBUS settings")},
            {5, 0x040, 768, QStringLiteral("MBUS requests")},
            {6, 0x340, 192, QStringLiteral("MBUS responses")}};
}

namespace {

// Both ids of a pair lead to the entry of the given bus, so a key can differ from the id in its
// entry: for Rs485, key 1 yields the settings entry with id 4.
QMap<int, ConfigEntry> idMapFor(const BusEntries &bus)
{
    QMap<int, ConfigEntry> map;
    for (int id : {1, 4})
        map.insert(id, bus.settings);
    for (int id : {5, 9})
        map.insert(id, bus.requests);
    for (int id : {6, 10})
        map.insert(id, bus.responses);
    // Reset (254) and ping (255) are not in this list, so findCfgEntry returns nothing for them.
    for (const ConfigEntry *e :
         {&CFGMGR_FRAME_TIMING, &CFGMGR_FRAME_LORA, &CFGMGR_FRAME_WMBUS_ANS_SCATTER_LIST, &CFGMGR_FRAME_CMD_GET_FRAME,
          &CFGMGR_FRAME_CMD_IDS, &CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD, &CFGMGR_FRAME_CMD_READ_SCRATCHPAD,
          &CFGMGR_FRAME_CMD_FLASH_LUA, &CFGMGR_FRAME_CMD_READ_LUA, &CFGMGR_FRAME_CMD_DEBUG_LUA,
          &CFGMGR_FRAME_CMD_LUA_STATUS, &CFGMGR_FRAME_CMD_SET_TIME_DATE, &CFGMGR_FRAME_SET_LORA_DEV_ADDR,
          &CFGMGR_FRAME_CMD_GET_COMPATIBILITY, &CFGMGR_FRAME_NBIOT})
        map.insert(e->id, *e);
    return map;
}

} // namespace

QMap<int, ConfigEntry> listCfgEntries(BusVariant variant)
{
    // Each table is built once, on the first call, and C++ makes that initialization thread-safe.
    // Returning a QMap by value is cheap, as copies share their data until one is changed.
    static const QMap<int, ConfigEntry> mbus = idMapFor(busEntries(BusVariant::Mbus));
    static const QMap<int, ConfigEntry> rs485 = idMapFor(busEntries(BusVariant::Rs485));
    return variant == BusVariant::Rs485 ? rs485 : mbus;
}

std::optional<ConfigEntry> findCfgEntry(int id, BusVariant variant)
{
    // The iterator belongs to this local copy, which must outlive it; the entry itself is copied
    // into the result.
    const QMap<int, ConfigEntry> entries = listCfgEntries(variant);
    const auto it = entries.constFind(id);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}
