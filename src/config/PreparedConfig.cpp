#include "PreparedConfig.h"

QString humanTime(const QDateTime &time) { return time.toString(QStringLiteral("dd.MM.yyyy HH:mm.ss")); }

QList<BlockWrite> writeSequence(const PreparedConfig &config, bool useOnlyLua, bool isNBIoT)
{
    QList<BlockWrite> blocks;
    // Converters that run only Lua have no meter bus to configure.
    if (!useOnlyLua) {
        blocks << BlockWrite{CFGMGR_FRAME(), {config.settings}, 35};
        blocks << BlockWrite{CFGMGR_FRAME_REQS(), config.requests, 50};
        blocks << BlockWrite{CFGMGR_FRAME_ANS_SCATTER_LIST(), config.responses, 75};
    }
    blocks << BlockWrite{CFGMGR_FRAME_TIMING, {config.timing}, 80};
    blocks << (isNBIoT ? BlockWrite{CFGMGR_FRAME_NBIOT, {config.nbiot}, 90}
                       : BlockWrite{CFGMGR_FRAME_LORA, {config.lora}, 90});
    blocks << BlockWrite{CFGMGR_FRAME_CMD_SET_TIME_DATE, {config.time.frame}, 95};
    if (!config.devaddr.isEmpty())
        blocks << BlockWrite{CFGMGR_FRAME_SET_LORA_DEV_ADDR, {config.devaddr}, 97};
    blocks << BlockWrite{CFGMGR_FRAME_CMD_LUA_STATUS, {config.luaStatus}, 99};
    return blocks;
}
