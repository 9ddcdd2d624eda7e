#pragma once

#include "base/Result.h"
#include "config/ConfigValues.h"

#include <QList>
#include <QString>

#include <optional>

// Applying a configuration file to the window's values.

// What loading changes, in the order it is applied; a front end shows
// exactly the parts listed and leaves every other control as it is.
enum class LoadedPart {
    UseLua,
    Parity,
    Baudrate,
    StopBits,
    DataBits,
    Timeout,
    Retry,
    LuaCode,
    Requests,   // emptied before its member is read, so listed also when that fails
    Responses,  // likewise
    Period,     // both spin boxes
    LoraConfirmed,
    LoraDataRate,
    LoraAdr,
    LoraPower,
    NbiotIp,
    NbiotPort,
    NbiotProtocol,
};

struct ConfigLoad {
    ConfigValues values;       // the values given, with the applied parts replaced
    QList<LoadedPart> applied;
    std::optional<Failure> failure;  // loading stopped here; the parts before it stay applied
};

// Files above this size are refused unread: no configuration comes near it.
constexpr qint64 MAX_CONFIG_FILE_BYTES = 4 * 1024 * 1024;

// Reads the file, logs it masked ("loaded data: ...") and applies its members
// in file-format order to `shown`, the values the window holds. A file
// without "connection" (saved while an S0 converter was connected) applies
// its Lua code, period and radio settings and leaves the bus settings and
// tables as they are, unless `shown` is connected to a converter whose save
// writes them (M-Bus, RS485): then it fails at 'connection'.
// A failure names the file: "Wrong format of configuration file:" + path.
ConfigLoad loadConfigFile(const QString &path, const ConfigValues &shown);
