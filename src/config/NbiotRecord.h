#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The 8-byte NB-IoT block: server address, port and transport protocol.

extern const QStringList NBIOT_PROTOCOL_ITEMS;
constexpr int MAX_NBIOT_PORT = 65535;

struct NbiotSettings {
    QString ipText;
    QString portText;
    int protocolIndex = 0;  // -1: no selection

    bool operator==(const NbiotSettings &o) const
    {
        return ipText == o.ipText && portText == o.portText && protocolIndex == o.protocolIndex;
    }
};

// Refuses, with a message, an address part that is not a number or above
// 255, and a port that is neither empty nor a decimal number up to 65535.
Result<QByteArray> encodeNbiot(const NbiotSettings &settings);

// A field whose bytes did not all arrive keeps its value from `shown`.
NbiotSettings decodeNbiot(const QByteArray &bytes, NbiotSettings shown = {});
