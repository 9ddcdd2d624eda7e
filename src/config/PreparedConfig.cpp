/*
 * Lays out a prepared save as the ordered list of blocks to send, each with its entry, payloads
 * and progress figure. The figures rise along the list, so a block added between two others needs
 * one between theirs. A Lua-only converter starts at 80.
 */
#include "PreparedConfig.h"

QString humanTime(const QDateTime &time) { return time.toString(QStringLiteral("dd.MM.yyyy HH:mm.ss")); }

QList<BlockWrite> writeSequence(const PreparedConfig &config, BusVariant bus, bool useOnlyLua, bool isNBIoT)
{
    QList<BlockWrite> blocks;
    // Converters that run only Lua have no meter bus to configure.
    if (!useOnlyLua) {
        const BusEntries entries = busEntries(bus);
        blocks << BlockWrite{entries.settings, {config.settings}, 35, WritePart::BusSettings};
        blocks << BlockWrite{entries.requests, config.requests, 50, WritePart::Requests};
        blocks << BlockWrite{entries.responses, config.responses, 75, WritePart::Responses};
    }
    blocks << BlockWrite{CFGMGR_FRAME_TIMING, {config.timing}, 80, WritePart::Timing};
    // isNBIoT must be the value given to prepareDataForSaving(), which fills one of the two radio
    // blocks; otherwise the payload here is empty.
    blocks << (isNBIoT ? BlockWrite{CFGMGR_FRAME_NBIOT, {config.nbiot}, 90, WritePart::Nbiot}
                       : BlockWrite{CFGMGR_FRAME_LORA, {config.lora}, 90, WritePart::Lora});
    blocks << BlockWrite{CFGMGR_FRAME_CMD_SET_TIME_DATE, {config.time.frame}, 95, WritePart::TimeAndDate};
    if (!config.devaddr.isEmpty())
        blocks << BlockWrite{CFGMGR_FRAME_SET_LORA_DEV_ADDR, {config.devaddr}, 97, WritePart::DevAddr};
    blocks << BlockWrite{CFGMGR_FRAME_CMD_LUA_STATUS, {config.luaStatus}, 99, WritePart::LuaStatus};
    return blocks;
}
