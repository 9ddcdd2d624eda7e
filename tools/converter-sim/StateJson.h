#pragma once

#include "Memory.h"

#include <QJsonObject>
#include <QString>

// The converter's state as JSON, for loading and dumping:
// {
//   "mode": "MBUS", "nbiot": false, "compatibility": 9,
//   "identity": "<hex, 44 bytes>",
//   "blocks": { "1": "<hex>", "5": "<hex>", "6": "<hex>", "2": "<hex>",
//               "3": "<hex>", "32": "<hex>", "19": "<hex>" },
//   "lua": "<hex of the stored Lua image>",
//   "time": "2019-12-24T08:05:09"
// }
// Blocks are keyed by their frame id; an RS485 converter's blocks may use
// its own ids (4, 9, 10), which is also how they are dumped for it. Hex
// strings hold the stored bytes; trailing 0xFF bytes are left out when
// dumping and missing bytes read as 0xFF when loading. Missing keys keep
// the defaults, unknown keys are refused.
namespace sim {

QJsonObject writeState(const QString &mode, bool nbiot, quint32 compatibility, const Memory &memory);

// mode and nbiot come in holding the values to keep when the JSON has none.
bool readState(const QJsonObject &json, QString &mode, bool &nbiot, Memory &memory, QString *error);

} // namespace sim
