#pragma once

#include <QMap>
#include <QString>

#include <optional>

// One kind of CONFIG frame.
struct ConfigEntry {
    int id = 0;
    int offset = 0;  // address of the block in the converter's memory, for reference only
    int size = 0;    // block size in bytes; 0 for commands
    QString name;    // display name in the frame trace; may be empty

    bool operator==(const ConfigEntry &o) const
    {
        return id == o.id && offset == o.offset && size == o.size && name == o.name;
    }
};

constexpr int FRAME_LENGTH = 51;
constexpr int SCRATCHPAD_SIZE = 128;
constexpr int CHUNK_SIZE = 32;

// Frame kinds that never change.
extern const ConfigEntry CFGMGR_FRAME_TIMING;
extern const ConfigEntry CFGMGR_FRAME_LORA;
extern const ConfigEntry CFGMGR_FRAME_WMBUS_ANS_SCATTER_LIST;
extern const ConfigEntry CFGMGR_FRAME_CMD_GET_FRAME;
extern const ConfigEntry CFGMGR_FRAME_CMD_IDS;
extern const ConfigEntry CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD;
extern const ConfigEntry CFGMGR_FRAME_CMD_READ_SCRATCHPAD;
extern const ConfigEntry CFGMGR_FRAME_CMD_FLASH_LUA;
extern const ConfigEntry CFGMGR_FRAME_CMD_READ_LUA;
extern const ConfigEntry CFGMGR_FRAME_CMD_DEBUG_LUA;
extern const ConfigEntry CFGMGR_FRAME_CMD_LUA_STATUS;
extern const ConfigEntry CFGMGR_FRAME_CMD_SET_TIME_DATE;
extern const ConfigEntry CFGMGR_FRAME_SET_LORA_DEV_ADDR;
extern const ConfigEntry CFGMGR_FRAME_CMD_GET_COMPATIBILITY;
extern const ConfigEntry CFGMGR_FRAME_NBIOT;
extern const ConfigEntry CFGMGR_FRAME_CMD_RESET;
extern const ConfigEntry CFGMGR_FRAME_CMD_PING;

// The three kinds that differ with the converter's bus (general bus
// settings, request table, response list).
enum class BusVariant { Mbus, Rs485 };
struct BusEntries {
    ConfigEntry settings;
    ConfigEntry requests;
    ConfigEntry responses;
};
BusEntries busEntries(BusVariant variant);

// Frame id -> entry for a converter with that bus, for naming things in the frame trace.
QMap<int, ConfigEntry> listCfgEntries(BusVariant variant);
std::optional<ConfigEntry> findCfgEntry(int id, BusVariant variant);
